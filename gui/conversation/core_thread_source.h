#pragma once
// The conversation's source over the core's message service. Each request
// runs on a service worker; its reply reaches the GUI thread through the
// request adapter, later, and the callback only while this source and the
// element it was made for live. Every reply is delivered: which page is
// still wanted is the model's call.

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "conversation/thread_source.h"

namespace TeGui {

class core_thread_source : public thread_source {
 public:
  explicit core_thread_source(monitor_token element);

  bool online() const override;
  void load_page(const thread_request& request, page_done done, load_failed failed) override;
  void remove_message(int id, std::function<void()> done, std::function<void()> failed) override;

 private:
  using requests = request_adapter<core_thread_source>;

  requests requests_{*this};
};

}  // namespace TeGui
