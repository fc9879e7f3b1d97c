#pragma once
// One row of the message list: direction, sender, smart time and the body
// as escaped markup with its web addresses made links.

#include <string>

#include "engine/dom/element.h"
#include "tecore/model/message.h"

namespace TeGui {

// The body as row markup (UTF-8): escaped, then linked; a lone space
// becomes a non-breaking one so that the row keeps its height.
std::string message_body_markup(const std::u16string& body);

// Fills `row` for `message`, shown under `name`. Without a name the number
// shows: as the link that adds it to the address book, or as plain text
// while `names_pending` (the book is still coming, the number may be known).
void render_message_row(engine::dom::Element row, const TeCore::Mdl::Message& message,
                        const std::u16string& name, bool names_pending = false);

}  // namespace TeGui
