#pragma once
// The conversation window's view (page 1004): title and header, the
// messages the core announces for its peer passed to the page's
// conversation view ("thread-ctrl"), sending what the composer or a resend
// hands it, forwarding to the main view, flashing for new messages when in
// the background, and marking the conversation read when it closes.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "common/thread_target.h"
#include "engine/events/event_handler.h"
#include "tecore/model/message.h"
#include "views/view_frame.h"

namespace TeGui {

class thread_view : public engine::events::EventHandler {
 public:
  explicit thread_view(const view_frame& frame);
  ~thread_view() override;

  // The frame's activation reaches the view here (kActivateMessage).
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);
  // The window closes: mark-read when asked, and the opener hears
  // WM_CONVERSATION_CLOSED with the window's id (lparam), so no copy of the
  // target travels in a message that could be dropped.
  void destroyed();

  // The conversation shown; the first target opens it (title, header,
  // signals, the first page).
  void set_target(const thread_target& target);
  void set_opener(engine::loop::WindowId opener) { opener_ = opener; }
  const thread_target& target() const { return target_; }
  // Opened minimised for a new message: scroll to it once the user comes.
  void set_scroll_on_activate(bool scroll) { scroll_on_activate_ = scroll; }
  bool scroll_on_activate() const { return scroll_on_activate_; }
  // Shows the history around the target's message.
  void show_message();
  // Flashes the taskbar button when the window is not in front.
  void flash();

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  // Signals 20 and 23, on the GUI thread.
  void on_message_signal(int action, const boost::any& value);

  bool mark_read() const { return mark_read_; }

 private:
  void activated();
  void fill_panel();
  void open_target();
  // False when refused (no recipient); the user is told why.
  bool send(const TeCore::Mdl::Message& given);
  void notify_text(const std::u16string& text);
  engine::dom::Element find(const char* selector) const;

  view_frame frame_;
  engine::dom::Element root_;
  thread_target target_;
  std::u16string reply_number_;
  engine::loop::WindowId opener_ = 0;
  bool scroll_on_activate_ = false;
  bool offline_ = false;
  bool opened_ = false;
  bool mark_read_ = false;
  int read_thread_id_ = 0;  // the conversation's id as the messages shown carry it
  boost::signals2::scoped_connection thread_connection_;
  boost::signals2::scoped_connection message_connection_;
};

}  // namespace TeGui
