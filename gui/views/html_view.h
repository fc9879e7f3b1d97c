#pragma once
// A page window that shows a web page of the service (registration,
// password reset): the loading page first, then the URL, or the "page not
// found" page with a retry link when the load fails. Its window binds
// behaviors from `web_behaviors` only (see html_window.h).

#include <boost/shared_ptr.hpp>
#include <string>

#include "common/request_adapter.h"
#include "engine/events/event_handler.h"
#include "views/page_fetch.h"
#include "views/view_frame.h"

namespace TeGui {

class html_view : public engine::events::EventHandler {
 public:
  // Shows the loading page and starts loading the URL.
  html_view(const view_frame& frame, std::string url, url_fetcher fetch = &http_get);
  ~html_view() override;

  // Starts loading the URL; the page is replaced when the answer arrives.
  // A load under way is told to stop, and its answer is not shown.
  bool load_url();
  const std::string& url() const { return url_; }

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_method_call(const engine::dom::Element& self, engine::events::MethodCall& call) override;

 private:
  void show(const fetch_result& result);
  void take_title();
  void stop_loading();

  view_frame frame_;
  std::string url_;
  url_fetcher fetch_;
  boost::shared_ptr<page_fetch> loading_;
  request_adapter<html_view> requests_{*this};
};

}  // namespace TeGui
