/*
 * Loads the contacts page, turns requests for a contact into events posted to the page's body, and
 * answers the close button through a callback.
 */
#include "views/edit_view.h"

#include "app/app_events.h"
#include "app/element_settings.h"
#include "engine/css/selection.h"
#include "tecore/settings/globals.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using namespace engine::events;

edit_view::edit_view(engine::page::PageView& view, std::function<void()> post_close)
    : view_(view), post_close_(std::move(post_close)) {
  load_page(view_, PAGE_CONTACTS_MANAGER);
  // Kept so that the destructor detaches from the very element attached here; an invalid root
  // skips both.
  root_ = view_.root();
  if (root_.is_valid()) view_.attach_handler(root_, this, kAllGroups);
}

edit_view::~edit_view() {
  if (root_.is_valid()) view_.detach_handler(root_, this);
}

void edit_view::contacts_manager(std::uintptr_t value, std::intptr_t mode) {
  engine::dom::Element body = engine::css::select_first(view_.root(), "body");
  if (!body.is_valid()) return;
  // Mode 1, for example, falls to the last branch, where -1 becomes the largest uintptr_t value.
  if (mode == 0)
    view_.post_event(body, EV_EDIT_CONTACT, value);
  else if (mode == 2)
    view_.post_event(body, EV_NEW_CONTACT, 0);
  else
    view_.post_event(body, EV_EDIT_CONTACT, static_cast<std::uintptr_t>(-1));
}

void edit_view::destroyed(const rect& frame) {
  TeCore::_history.set_edit_rect(frame.left, frame.top, frame.right, frame.bottom);
}

bool edit_view::on_event(const engine::dom::Element& /*self*/, BehaviorEvent& event) {
  // Skipping the sinking phase leaves the click to be answered once, as it bubbles up to the root.
  if (event.sinking() || event.cmd != kButtonClick) return false;
  if (get_int_setting(event.target, "-btnid", -1) != 50) return false;
  if (post_close_) post_close_();
  return true;
}

}  // namespace TeGui
