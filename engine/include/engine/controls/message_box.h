#pragma once

#include <string>

#include "engine/loop/message_loop.h"

namespace engine::controls {

enum class MessageIcon { warning, question, information };
enum class MessageButtons { ok, yes_no };
enum class MessageAnswer { ok, yes, no };

// One modal question; texts are UTF-8, `owner` the window it belongs to (0: none).
struct MessageBoxRequest {
  loop::WindowId owner = 0;
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::information;
  MessageButtons buttons = MessageButtons::ok;
};

// Shows message boxes and waits for the answer; the GTK host shows a dialog,
// the test host answers from a script.
class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;
  virtual MessageAnswer ask(const MessageBoxRequest& request) = 0;
};

// The host in use; null until one is installed.
MessageBoxHost* message_box_host();
void set_message_box_host(MessageBoxHost* host);

// Asks through the installed host with the loop modal for the owner while
// the box is up (posted messages to other windows wait). Without a host the
// answer is the safe one: "no" for a question, "ok" for a notice.
MessageAnswer message_box(loop::MessageLoop& loop, const MessageBoxRequest& request);

}  // namespace engine::controls
