#include "contacts/contact_editor_io.h"

#include "base/confirm_delete.h"
#include "base/core_links.h"
#include "engine/controls/message_box.h"
#include "engine/page/page_view.h"
#include "tecore/util/utf.h"

namespace TeGui {

namespace {

engine::loop::WindowId& window_slot() {
  static engine::loop::WindowId window = 0;
  return window;
}

engine::controls::MessageAnswer ask(const engine::dom::Element& page_element,
                                    engine::controls::MessageBoxRequest request) {
  auto* view = engine::page::page_of(page_element);
  if (!view) return engine::controls::MessageAnswer::no;
  request.owner = editor_window();
  return engine::controls::message_box(view->message_loop(), request);
}

}  // namespace

void set_editor_window(engine::loop::WindowId window) { window_slot() = window; }

engine::loop::WindowId editor_window() { return window_slot(); }

TeCore::Mdl::Contact read_contact(int id) {
  TeCore::Mdl::Contact contact;
  if (id <= 0) return contact;
  // The editor shows what the lists showed: the core's copy of the book as it
  // is now. One out of date is brought on a worker, and the lists reload.
  TeCore::Svc::ContactService::peek_contact_by_id(contact, id);
  TeCore::Svc::ContactService::refresh_in_background();
  return contact;
}

bool network_online() { return core().sessions && core().sessions->is_online(); }

bool ask_yes_no(const std::u16string& text, const std::u16string& caption) {
  return ask_question({editor_window(), text, caption});
}

void tell(const engine::dom::Element& page_element, const std::u16string& text) {
  const std::string utf8 = TeCore::utf16_to_utf8(text);
  ask(page_element,
      {0, utf8, utf8, engine::controls::MessageIcon::information, engine::controls::MessageButtons::ok});
}

}  // namespace TeGui
