/*
 * Joins the contacts manager's page to its window. Construction registers the window as the editor
 * window, loads the page and attaches this object to the page's root; destruction undoes the
 * registration and the attachment. Requests come in as a window message and go on as events posted
 * to the page's body, while a click on the close button comes back through the root handler and
 * closes the frame.
 */
#include "contacts/edit_view.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "base/messages_table.h"
#include "base/window_messages.h"
#include "contacts/contact_editor_io.h"
#include "engine/css/selection.h"
#include "tecore/util/utf.h"
#include "views/contacts_manager_ids.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using namespace engine::events;

edit_view::edit_view(const view_frame& frame) : frame_(frame) {
  set_editor_window(frame_.window());
  frame_.set_title(TeCore::utf16_to_utf8(lookup_message(u"contacts-manager-title")));
  load_page(frame_.page(), PAGE_CONTACTS_MANAGER);
  root_ = frame_.page().root();
  if (root_.is_valid()) frame_.page().attach_handler(root_, this, kAllGroups);
}

edit_view::~edit_view() {
  // Cleared only while it still names this window, so that a registration made since by another
  // window survives.
  if (editor_window() == frame_.window()) set_editor_window(0);
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

std::optional<std::intptr_t> edit_view::handle(const engine::loop::Message& message) {
  // An empty result leaves the message to the caller; 0 marks it as handled.
  if (message.message != WM_CONTACTS_MANAGER) return std::nullopt;
  contacts_manager(message.wparam, message.lparam);
  return 0;
}

void edit_view::contacts_manager(std::uintptr_t value, std::intptr_t mode) {
  engine::dom::Element body = engine::css::select_first(frame_.page().root(), "body");
  if (!body.is_valid()) return;
  if (mode == 0)
    frame_.page().post_event(body, EV_EDIT_CONTACT, value);
  else if (mode == 2)
    frame_.page().post_event(body, EV_NEW_CONTACT, 0);
  else
    frame_.page().post_event(body, EV_EDIT_CONTACT, static_cast<std::uintptr_t>(-1));
}

// The frame is the view's top-level window: the main view opens it without an owner.
void edit_view::destroyed() {
  rect r = frame_.window_rect();
  core().history->set_edit_rect(r.left, r.top, r.right, r.bottom);
}

bool edit_view::on_event(const engine::dom::Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kButtonClick) return false;
  // A target without the setting yields -1, so clicks on other buttons pass through unhandled.
  if (get_int_setting(event.target, "-btnid", -1) != kCloseManagerButton) return false;
  frame_.post_close();
  return true;
}

}  // namespace TeGui
