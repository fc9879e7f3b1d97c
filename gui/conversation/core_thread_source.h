#pragma once
// The conversation's source over the core's message service. Each request
// runs on a service worker; its reply reaches the GUI thread through the
// request adapter, and the callback only while this source and the element
// it was made for live. The callbacks stay on the GUI thread: the worker
// carries only the request's number.

#include <boost/shared_ptr.hpp>
#include <functional>
#include <map>

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "conversation/thread_source.h"
#include "tecore/services/message_service.h"

namespace TeGui {

class core_thread_source : public thread_source {
 public:
  explicit core_thread_source(monitor_token element);
  ~core_thread_source() override;

  bool online() const override;
  void load_page(const thread_request& request, page_done done, load_failed failed) override;
  void remove_message(int id, std::function<void()> done, std::function<void()> failed) override;

 private:
  using requests = request_adapter<core_thread_source>;
  using service_ptr = boost::shared_ptr<TeCore::Svc::MessageService>;
  struct waiting {
    page_done page;
    load_failed page_failed;
    std::function<void()> removed;
    std::function<void()> remove_failed;
  };

  service_ptr start(waiting callbacks);
  void answer(unsigned number, bool ok, const boost::any& value);

  requests requests_{*this};
  std::map<unsigned, waiting> waiting_;  // by request number; a request never answered stays
  unsigned last_number_ = 0;
};

}  // namespace TeGui
