#pragma once
// What opens a conversation: the reason of the "open conversation" event
// (262) that the main view, the message list, the conversation window and
// the contact lists send. It is built on the sender's stack and valid only
// during the synchronous send.

#include <string>

namespace TeGui {

struct thread_target {
  int thread_id = 0;      // 0 when the sender does not know it
  std::u16string key;     // the number's last 11 characters (number_key)
  std::u16string number;  // the peer's number as shown
  std::u16string name;    // the peer's display name
  int message_id = 0;     // the message to show first; 0 none
  bool flag = false;      // opened for an arriving message (main view only)
};

}  // namespace TeGui
