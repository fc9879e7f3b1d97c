#pragma once
// A page window that shows a web page of the service (registration,
// password reset): the loading page first, then the URL, or the "page not
// found" page with a retry link when the load fails. Web documents come over
// plain HTTP, so they bind no behavior of the program but "register-ctrl":
// a page that names "settings-ctrl" or the contact editor in its style gets
// nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/events/behavior.h"
#include "engine/page/page_view.h"
#include "views/url_fetch.h"

namespace TeGui {

class html_view : public engine::events::EventHandler {
 public:
  // Behaviors a web document may bind, taken from the program's registry.
  static constexpr std::string_view kWebBehaviors[] = {"register-ctrl"};

  html_view(engine::loop::MessageLoop& loop, const engine::dom::Resources& resources,
            engine::events::BehaviorRegistry& program_behaviors, std::string url,
            url_fetcher fetch = &http_get);
  ~html_view() override;

  // Shows the loading page and starts loading the URL.
  void create();
  // Starts loading the URL; the page is replaced when the answer arrives.
  bool load_url();

  // Waits for the running load; its answer is then queued on the loop.
  void finish_loading() {
    if (worker_.joinable()) worker_.join();
  }

  engine::page::PageView& view() { return view_; }
  const std::string& url() const { return url_; }

  // The frame's title follows the web page's "title"; "close-window" closes it.
  std::function<void(const std::string&)> on_title;
  std::function<void()> on_close;
  int min_width = 0, min_height = 0;

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_method_call(const engine::dom::Element& self, engine::events::MethodCall& call) override;

 private:
  class forwarding_behavior;
  void show(const fetch_result& result);
  void stop_worker();

  engine::events::BehaviorRegistry web_behaviors_;
  std::vector<std::unique_ptr<engine::events::Behavior>> forwarders_;
  engine::page::PageView view_;
  std::string url_;
  url_fetcher fetch_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
  unsigned generation_ = 0;                                // only the newest load's answer is shown
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers check it on the GUI thread
};

}  // namespace TeGui
