#pragma once
// The compose window's view (page 1003): the page, the title, the focus on
// request, a text put into the composer from outside, and the send of the
// composer's text to the recipients box's numbers. The window closes once
// the service took the send; a failed send keeps it open with the text and
// the recipients, and says so.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/request_adapter.h"
#include "engine/events/event_handler.h"
#include "views/view_frame.h"

namespace TeGui {

// The text input of the recipients box, where the caret is when the window opens.
inline constexpr char kRecipientInput[] = "#to-box > widget[type=text]";

class send_view : public engine::events::EventHandler {
 public:
  static constexpr min_size kMinTrack = kComposeMinSize;

  explicit send_view(const view_frame& frame);
  ~send_view() override;

  // WM_COMPOSE gives the focus to the text box ("msg-txt"); WM_SET_COMPOSE_TEXT,
  // whose wparam points to a std::u16string, sends that pointer as the reason
  // of event 279 to "message-input-panel", which puts the text in.
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);

  // Event 274 sends (handled when the send went out), 275 closes.
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  using sends = request_adapter<send_view>;

  bool send(const std::u16string& text);
  // The send's outcome: the accepted id, 0 when the send failed.
  void on_sent(unsigned accepted_id);
  void show_status(const std::string& text, bool failed);

  view_frame frame_;
  engine::dom::Element root_;
  std::u16string sent_text_;
  sends requests_{*this};
};

}  // namespace TeGui
