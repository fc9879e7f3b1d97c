#pragma once
// What the conversation's model asks of the core: a page of the history and
// the removal of a stored message. A call answers once through one of its
// callbacks, or never, on the GUI thread. The program's source answers
// later, in any order, and delivers every answer; a source may also answer
// before the call returns. The model drops the pages it no longer waits
// for.

#include <functional>
#include <string>
#include <vector>

#include "tecore/model/message.h"

namespace TeGui {

// One page of a conversation, by its id or, when that is not known, by the
// number's key.
struct thread_request {
  int thread_id = 0;
  std::u16string key;
  int message_id = 0;   // the message the page is asked around or next to; 0: the newest page
  bool around = false;  // the page around `message_id` (a search hit, a message asked for)
  bool older = true;    // the page before `message_id`; false: the page after it

  bool operator==(const thread_request&) const = default;
};

class thread_source {
 public:
  using page_done = std::function<void(std::vector<TeCore::Mdl::Message> page)>;
  using load_failed = std::function<void(const std::u16string& text)>;

  virtual ~thread_source() = default;

  // Pages are asked for only while the core is online.
  virtual bool online() const = 0;
  virtual void load_page(const thread_request& request, page_done done, load_failed failed) = 0;
  virtual void remove_message(int id, std::function<void()> done, std::function<void()> failed) = 0;
};

}  // namespace TeGui
