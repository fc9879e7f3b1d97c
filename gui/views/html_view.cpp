#include "views/html_view.h"

#include "app/element_settings.h"
#include "engine/css/selection.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using namespace engine::events;

// Binds the program's behavior of the same name, in a registry of its own.
class html_view::forwarding_behavior : public Behavior {
 public:
  forwarding_behavior(std::string_view name, BehaviorRegistry& source, BehaviorRegistry& target)
      : Behavior(std::string(name), kAllGroups, target), source_(source) {}
  EventHandler* create(const engine::dom::Element& element) override {
    Behavior* behavior = source_.find(name());
    return behavior ? behavior->create(element) : nullptr;
  }

 private:
  BehaviorRegistry& source_;
};

html_view::html_view(engine::loop::MessageLoop& loop, const engine::dom::Resources& resources,
                     BehaviorRegistry& program_behaviors, std::string url, url_fetcher fetch)
    : view_(loop, resources, web_behaviors_), url_(std::move(url)), fetch_(std::move(fetch)) {
  for (std::string_view name : kWebBehaviors)
    forwarders_.push_back(std::make_unique<forwarding_behavior>(name, program_behaviors, web_behaviors_));
  view_.attach_window_handler(this, kAllGroups);
}

html_view::~html_view() {
  stop_worker();
  view_.detach_window_handler(this);
}

void html_view::create() {
  load_page(view_, PAGE_LOADING);
  load_url();
}

void html_view::stop_worker() {
  cancelled_ = true;
  if (worker_.joinable()) worker_.join();
  cancelled_ = false;
}

bool html_view::load_url() {
  stop_worker();
  view_.set_media_type(current_media_type());
  std::weak_ptr<int> alive = alive_;
  engine::loop::MessageLoop& loop = view_.message_loop();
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
  if (!result.ok() || !view_.load_html(result.body)) {
    load_page(view_, PAGE_NOT_FOUND);
    return;
  }
  engine::dom::Element title = engine::css::select_first(view_.root(), "title");
  if (title.is_valid() && on_title) on_title(title.text());
}

bool html_view::on_event(const engine::dom::Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kHyperlinkClick) return false;
  if (get_int_setting(event.target, "-linkid", -1) != 50) return false;
  load_url();
  return true;
}

bool html_view::on_method_call(const engine::dom::Element& /*self*/, MethodCall& call) {
  if (call.name != "close-window") return false;
  if (on_close) on_close();
  return true;
}

}  // namespace TeGui
