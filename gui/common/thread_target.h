#pragma once
// A conversation to open: the reason of event 262, built on the sender's
// stack and valid only while the event is sent.

#include <string>

namespace TeGui {

struct thread_target {
  int thread_id = 0;   // 0 when the sender does not know it
  std::u16string key;  // number_key of the number
  std::u16string number;
  std::u16string name;  // the display name
  int message_id = 0;   // the message to show first; 0 for none
  bool flag = false;    // set only when opened for an arriving message
};

}  // namespace TeGui
