#pragma once
// The GUI's record of a conversation to open: the thread, the number key
// (last 11 units of the number), the full number the reply goes to, the
// peer's name, a message to show, and whether it came from a new message.

#include <string>

namespace TeGui {

struct thread_target {
  int thread_id = 0;
  std::u16string key;
  std::u16string number;
  std::u16string name;
  int message_id = 0;
  bool flag = false;

  // The same conversation: both thread ids set and equal, else equal keys.
  bool matches(const thread_target& other) const {
    if (thread_id != 0 && other.thread_id != 0) return thread_id == other.thread_id;
    return key == other.key;
  }
};

}  // namespace TeGui
