#pragma once
// A plain HTTP GET of a web page for the page windows, through the proxy of
// the settings when it is on.

#include <atomic>
#include <functional>
#include <string>

namespace TeGui {

struct fetch_result {
  long status = 0;  // the HTTP status; 0 when no answer came
  std::string body;
  bool ok() const { return status >= 200 && status < 300; }
};

// Blocking; runs on a worker thread and gives up soon after `cancelled`
// turns true.
fetch_result http_get(const std::string& url, const std::atomic<bool>& cancelled);

using url_fetcher = std::function<fetch_result(const std::string& url, const std::atomic<bool>& cancelled)>;

}  // namespace TeGui
