#pragma once
// The compose window's view (page 1003). The shell: the page, the title, the
// focus on request and a text put into the composer from outside. The send
// itself (event 274) and the cancel (275) are handled with the composer's work.

#include <cstdint>
#include <optional>

#include "engine/events/event_handler.h"
#include "views/view_frame.h"

namespace TeGui {

inline constexpr char kComposeTitle[] = "发送信息 - Kilvo";

class send_view : public engine::events::EventHandler {
 public:
  static constexpr min_size kMinTrack = kComposeMinSize;

  explicit send_view(const view_frame& frame);
  ~send_view() override;

  // WM_COMPOSE gives the focus to the text box ("msg-txt"); WM_SET_COMPOSE_TEXT,
  // whose wparam points to a std::u16string, sends that pointer as the reason
  // of event 279 to "message-input-panel", which puts the text in.
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);

 private:
  view_frame frame_;
  engine::dom::Element root_;
};

}  // namespace TeGui
