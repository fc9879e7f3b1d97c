#include "conversation/thread_view.h"

#include "app/window_messages.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

thread_view::thread_view(const view_frame& frame) : frame_(frame) {
  engine::page::PageView& page = frame_.page();
  load_page(page, PAGE_CONVERSATION);
  root_ = page.root();
  if (root_.is_valid()) page.attach_handler(root_, this, engine::events::kAllGroups);
  int width = page.layout().min_width();
  frame_.set_min_track(conversation_min_size(width, page.layout().min_height(width)));
}

thread_view::~thread_view() {
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

std::optional<std::intptr_t> thread_view::handle(const engine::loop::Message& message) {
  if (message.message != engine::host::kActivateMessage) return std::nullopt;
  if ((message.wparam & 0xffff) != 0) activated();
  return 0;
}

void thread_view::destroyed() {
  if (opener_ == 0) return;
  frame_.host().message_loop().post(
      {opener_, WM_CONVERSATION_CLOSED, 0, static_cast<std::intptr_t>(frame_.window())});
}

// The user comes back to write: the composer's text box takes the focus.
void thread_view::activated() {
  engine::page::PageView& page = frame_.page();
  engine::dom::Element text_box = engine::css::select_first(page.root(), "#message-input-panel > plaintext");
  if (text_box.is_valid()) page.set_focus(text_box);
}

}  // namespace TeGui
