/*
 * Puts a page into one window, keeps the given handler on its root, and folds the page's blocks
 * when the window gets low. The root stored by load() serves the other methods until detach()
 * clears it.
 */
#include "main/frame_page.h"

#include "base/app_events.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "tecore/util/format.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

frame_page::frame_page(engine::host::WindowHost& windows, engine::loop::WindowId frame,
                       engine::events::EventHandler& handler)
    : windows_(windows), frame_(frame), handler_(handler) {}

engine::page::PageView& frame_page::page() const { return *windows_.page(frame_); }

void frame_page::load(int page_id) {
  load_page(page(), page_id);
  root_ = page().root();
  if (root_.is_valid()) page().attach_handler(root_, &handler_, engine::events::kAllGroups);
  main_page_shown_ = page_id == PAGE_MAIN;
}

bool frame_page::loaded(int page_id) const {
  // Asks the document itself, not the flag: for 1001 the root must match [resource-id=1001].
  return root_.is_valid() && engine::css::matches(root_, TeCore::format("[resource-id=%d]", {page_id}));
}

void frame_page::detach() {
  if (root_.is_valid()) page().detach_handler(root_, &handler_);
  root_ = {};
}

void frame_page::on_size() {
  if (main_page_shown_) return;
  // The frame's whole height, the window manager's title bar included.
  int height = windows_.outer_rect(frame_).height;
  // Only crossing the limit posts events: an unfolded page folds at 674, a folded one unfolds at
  // 675.
  if (height < kCompactHeight && !compact_mode_)
    set_compact(true);
  else if (height >= kCompactHeight && compact_mode_)
    set_compact(false);
}

void frame_page::reset_compact_mode() {
  // Cleared without an event, so that on_size() sees an unfolded page and folds it again if the
  // window is low.
  compact_mode_ = false;
  on_size();
}

void frame_page::set_compact(bool compact) {
  compact_mode_ = compact;
  if (!root_.is_valid()) return;
  for (const engine::dom::Element& block : engine::css::select_all(root_, ".collapsible"))
    page().post_event(block, EV_COMPACT_MODE, compact ? 1 : 0);
}

}  // namespace TeGui
