/*
 * Asks the host about the window by its id on each call, so no page pointer or rectangle is kept
 * between calls.
 */
#include "views/view_frame.h"

#include <cassert>

#include "base/string_table.h"
#include "base/window_messages.h"
#include "tecore/util/utf.h"

namespace TeGui {

std::string default_frame_title() { return TeCore::utf16_to_utf8(load_string(IDS_FRAME_TITLE)); }

engine::page::PageView& view_frame::page() const {
  engine::page::PageView* page = host_->page(window_);
  assert(page && "a view outlived its window");
  return *page;
}

rect view_frame::window_rect() const {
  engine::layout::Rect r = host_->outer_rect(window_);
  // The size becomes far edges: x 10 with width 300 gives 310.
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void view_frame::post_close() const { host_->message_loop().post({window_, WM_CLOSE, 0, 0}); }

}  // namespace TeGui
