#pragma once
// The conversation window's view (page 1004). The shell: the page, the
// frame's minimum size from the page's, and the composer's focus when the
// window is activated. The conversation itself (target, title, messages,
// sending, mark-read) comes with the conversation's work.

#include <cstdint>
#include <optional>

#include "common/thread_target.h"
#include "engine/events/event_handler.h"
#include "views/view_frame.h"

namespace TeGui {

class thread_view : public engine::events::EventHandler {
 public:
  explicit thread_view(const view_frame& frame);
  ~thread_view() override;

  // The frame's activation reaches the view here (kActivateMessage).
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);
  // The window closes: the opener hears WM_CONVERSATION_CLOSED with the
  // window's id (lparam), so no copy of the target travels in a message that
  // could be dropped.
  void destroyed();

  // The conversation shown, and the window told when this one closes.
  void set_target(const thread_target& target) { target_ = target; }
  void set_opener(engine::loop::WindowId opener) { opener_ = opener; }
  const thread_target& target() const { return target_; }
  // Opened minimised for a new message: scroll to it once the user comes.
  void set_scroll_on_activate(bool scroll) { scroll_on_activate_ = scroll; }
  bool scroll_on_activate() const { return scroll_on_activate_; }
  // Asks for the user's attention (the conversation's work adds the message shown).
  void show_message() {}
  void flash() { frame_.host().flash(frame_.window()); }

 private:
  void activated();

  view_frame frame_;
  engine::dom::Element root_;
  thread_target target_;
  engine::loop::WindowId opener_ = 0;
  bool scroll_on_activate_ = false;
};

}  // namespace TeGui
