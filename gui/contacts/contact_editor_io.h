#pragma once
// What the contact editor asks of the core and of the user: contacts read
// on the GUI thread, the write services, the network state, and its boxes.

#include <boost/shared_ptr.hpp>
#include <string>

#include "engine/dom/element.h"
#include "engine/loop/message_loop.h"
#include "tecore/model/contact.h"
#include "tecore/services/contact_service.h"

namespace TeGui {

// The window the editor's boxes belong to (the contacts manager's frame);
// 0 when none is open.
void set_editor_window(engine::loop::WindowId window);
engine::loop::WindowId editor_window();

// The stored contact as the core's copy of the book holds it now (never
// waiting for the network); an empty one (id 0) when there is none.
TeCore::Mdl::Contact read_contact(int id);
bool network_online();

// A Yes/No warning owned by the editor's window; false when no box can be shown.
bool ask_yes_no(const std::u16string& text, const std::u16string& caption);
// An OK notice with the same text as caption.
void tell(const engine::dom::Element& page_element, const std::u16string& text);

}  // namespace TeGui
