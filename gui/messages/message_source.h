#pragma once
// What the message list asks of the core. A call answers once through one
// of its callbacks, or not at all (the list or its page went), on the
// thread the list runs on. The program's source answers later, from the GUI
// task queue, and delivers every answer; a source may also answer before
// the call returns. Which answer is still wanted is the model's call.

#include <functional>
#include <string>
#include <vector>

#include "tecore/model/message.h"
#include "tecore/model/page.h"

namespace TeGui {

class message_source {
 public:
  using threads_done = std::function<void(TeCore::Svc::page_thread)>;
  using mailbox_done = std::function<void(TeCore::Svc::page_message)>;
  using results_done = std::function<void(std::vector<TeCore::Mdl::Message>)>;
  using failed = std::function<void()>;

  virtual ~message_source() = default;

  // Page `page` of the conversations (0 is the first), of the size the settings name.
  virtual void load_threads(int page, threads_done done, failed fail) = 0;
  // Page `page` of mailbox `folder` (a TeCore::Svc::VIEW_TYPES other than the conversations).
  virtual void load_mailbox(int folder, int page, mailbox_done done, failed fail) = 0;
  // Every message matching `text`.
  virtual void search(std::u16string text, results_done done, failed fail) = 0;
  // Answers once the address book is in, or could not be had: never fails.
  virtual void wait_for_address_book(std::function<void()> done) = 0;
};

}  // namespace TeGui
