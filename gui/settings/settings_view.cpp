/*
 * Hosts the settings page in a window frame and listens at the page's root. Work arrives two ways:
 * window messages through handle, page events through on_event.
 */
#include "settings/settings_view.h"

#include "base/app_events.h"
#include "base/messages_table.h"
#include "base/window_messages.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "tecore/util/utf.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

settings_view::settings_view(const view_frame& frame) : frame_(frame) {
  load_page(frame_.page(), PAGE_SETTINGS);
  root_ = frame_.page().root();
  if (root_.is_valid()) frame_.page().attach_handler(root_, this, engine::events::kAllGroups);
  frame_.set_title(TeCore::utf16_to_utf8(lookup_message(u"settings")));
}

settings_view::~settings_view() {
  // The page was given a plain pointer to this view, so it is taken back from the same element
  // before the view goes.
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

std::optional<std::intptr_t> settings_view::handle(const engine::loop::Message& message) {
  // An empty result marks a message as not handled here; the phone request gives 0 even without
  // the tab.
  if (message.message != WM_SHOW_PHONE_SETTINGS) return std::nullopt;
  engine::page::PageView& page = frame_.page();
  engine::dom::Element tab = engine::css::select_first(page.root(), "[panel=panel-phone]");
  if (tab.is_valid()) page.post_event(tab, engine::controls::kActivateChild);
  return 0;
}

bool settings_view::on_event(const engine::dom::Element& /*self*/, engine::events::BehaviorEvent& event) {
  if (event.sinking() || event.cmd != EV_CLOSE_SETTINGS) return false;
  frame_.post_close();
  return true;
}

}  // namespace TeGui
