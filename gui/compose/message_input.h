#pragma once
// "message-input": the SMS text box with its counters and send button, on
// "#message-input-panel" of the compose page and of the conversation page.
// One shared object; the text, the counters and the button live in the page.
// A send raises event 274 (a Message) at the panel; the window that handles
// it answers whether it took the send, and only then is the text cleared.

#include <string>

#include "engine/events/behavior.h"

namespace TeGui {

// How many SMS a text takes and how many characters remain in the last one.
struct sms_parts {
  int parts = 1;
  int left = 70;
};

// The text is counted trimmed: 160 per SMS when every code unit is within
// U+00FF, else 70; an empty text counts with 70.
sms_parts count_sms_parts(std::u16string_view text);

// The text without the white space at both ends.
std::u16string trim_blanks(std::u16string_view text);

class message_input : public engine::events::Behavior {
 public:
  static constexpr unsigned kCountTimer = 1;
  static constexpr unsigned kCountDelayMs = 100;

  explicit message_input(engine::events::BehaviorRegistry& registry);

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;

  static void on_value_changed(const engine::dom::Element& self);
  static void send(const engine::dom::Element& self);
  static void set_counters(const engine::dom::Element& self, sms_parts parts);
  static void set_send_enabled(const engine::dom::Element& self, bool enabled);
};

}  // namespace TeGui
