#pragma once
// The message list's source in the program: MessageService and
// ContactService through the request adapter, so that answers come on the
// GUI thread, later, only while the source lives and its list element
// exists. Every answer is delivered: staleness is the model's call.

#include <functional>

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "messages/message_source.h"

namespace TeGui {

class core_message_source final : public message_source {
 public:
  explicit core_message_source(monitor_token element);

  void load_threads(int page, threads_done done, failed fail) override;
  void load_mailbox(int folder, int page, mailbox_done done, failed fail) override;
  void search(std::u16string text, results_done done, failed fail) override;
  void wait_for_address_book(std::function<void()> done) override;

 private:
  using requests = request_adapter<core_message_source>;

  // Starts `service`'s request: its `Reply` goes to `done`, a failure to `fail`.
  template <class Reply>
  void start(TeCore::Svc::AsyncService& service, std::function<void(Reply)> done, failed fail);

  requests requests_{*this};
};

}  // namespace TeGui
