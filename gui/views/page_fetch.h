#pragma once
// A web page fetched on a worker of its own, as a service of the core's
// asynchronous pattern, so that its answer takes the GUI's request road:
// on_success gets the `fetch_result` (whatever its status); a fetch told to
// stop ends with on_cancelled instead.

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <string>

#include "tecore/services/async_service.h"
#include "views/url_fetch.h"

namespace TeGui {

// Must be owned by a boost::shared_ptr before `fetch_async`.
class page_fetch : public TeCore::Svc::AsyncService, public boost::enable_shared_from_this<page_fetch> {
 public:
  explicit page_fetch(url_fetcher fetch) : fetch_(std::move(fetch)) {}

  // Fetches `url` on a new thread, which holds this service until it ends.
  void fetch_async(std::string url);
  // Any thread: the fetch gives up soon; nothing of it reaches on_success.
  void stop() { stopped_ = true; }

 private:
  void fetch(const std::string& url);

  url_fetcher fetch_;
  std::atomic<bool> stopped_{false};
};

}  // namespace TeGui
