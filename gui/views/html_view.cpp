#include "views/html_view.h"

#include "base/element_settings.h"
#include "engine/css/selection.h"
#include "views/not_found_ids.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using namespace engine::events;

html_view::html_view(const view_frame& frame, std::string url, url_fetcher fetch)
    : frame_(frame), url_(std::move(url)), fetch_(std::move(fetch)) {
  frame_.page().attach_window_handler(this, kAllGroups);
  load_page(frame_.page(), PAGE_LOADING);
  take_title();
  load_url();
}

html_view::~html_view() {
  stop_worker();
  frame_.page().detach_window_handler(this);
}

void html_view::stop_worker() {
  cancelled_ = true;
  if (worker_.joinable()) worker_.join();
  cancelled_ = false;
}

bool html_view::load_url() {
  stop_worker();
  frame_.page().set_media_type(current_media_type());
  std::weak_ptr<int> alive = alive_;
  engine::loop::MessageLoop& loop = frame_.page().message_loop();
  unsigned generation = ++generation_;
  worker_ = std::thread([this, alive, &loop, generation, url = url_] {
    fetch_result result = fetch_(url, cancelled_);
    // The answer is shown on the GUI thread, unless the view is gone by then.
    loop.post_task([this, alive, generation, result = std::move(result)] {
      if (alive.lock() && generation == generation_) show(result);
    });
  });
  return true;
}

// Failure is what the transfer says, not whether the page has a title.
void html_view::show(const fetch_result& result) {
  if (!result.ok() || !frame_.page().load_html(result.body)) load_page(frame_.page(), PAGE_NOT_FOUND);
  take_title();
}

// The window is named by the page it shows, the not-found page included; a
// page without a title leaves the name as it was.
void html_view::take_title() {
  engine::dom::Element title = engine::css::select_first(frame_.page().root(), "title");
  if (title.is_valid()) frame_.set_title(title.text());
}

bool html_view::on_event(const engine::dom::Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kHyperlinkClick) return false;
  if (get_int_setting(event.target, "-linkid", -1) != kRetryLink) return false;
  load_url();
  return true;
}

bool html_view::on_method_call(const engine::dom::Element& /*self*/, MethodCall& call) {
  if (call.name != "close-window") return false;
  frame_.post_close();
  return true;
}

}  // namespace TeGui
