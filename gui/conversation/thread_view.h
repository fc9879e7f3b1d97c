#pragma once
// The conversation window's view (page 1004). The shell: the page, the
// frame's minimum size from the page's, and the composer's focus when the
// window is activated. The conversation itself (target, title, messages,
// sending, mark-read) comes with the conversation's work.

#include <cstdint>
#include <optional>

#include "engine/events/event_handler.h"
#include "views/view_frame.h"

namespace TeGui {

class thread_view : public engine::events::EventHandler {
 public:
  explicit thread_view(const view_frame& frame);
  ~thread_view() override;

  // The frame's activation reaches the view here (kActivateMessage).
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);

 private:
  void activated();

  view_frame frame_;
  engine::dom::Element root_;
};

}  // namespace TeGui
