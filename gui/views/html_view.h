#pragma once
// A page window that shows a web page of the service (registration,
// password reset): the loading page first, then the URL, or the "page not
// found" page with a retry link when the load fails. Its window binds
// behaviors from `web_behaviors` only (see html_window.h).

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/events/event_handler.h"
#include "views/url_fetch.h"
#include "views/view_frame.h"

namespace TeGui {

class html_view : public engine::events::EventHandler {
 public:
  // Shows the loading page and starts loading the URL.
  html_view(const view_frame& frame, std::string url, url_fetcher fetch = &http_get);
  ~html_view() override;

  // Starts loading the URL; the page is replaced when the answer arrives.
  bool load_url();
  // Waits for the running load; its answer is then queued on the loop.
  void finish_loading() {
    if (worker_.joinable()) worker_.join();
  }
  const std::string& url() const { return url_; }

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_method_call(const engine::dom::Element& self, engine::events::MethodCall& call) override;

 private:
  void show(const fetch_result& result);
  void take_title();
  void stop_worker();

  view_frame frame_;
  std::string url_;
  url_fetcher fetch_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
  unsigned generation_ = 0;                                // only the newest load's answer is shown
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers check it on the GUI thread
};

}  // namespace TeGui
