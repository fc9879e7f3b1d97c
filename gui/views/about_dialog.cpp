#include "views/about_dialog.h"

#include <strings.h>

#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using namespace engine::events;

about_dialog::about_dialog(engine::loop::MessageLoop& loop, const engine::dom::Resources& resources,
                           BehaviorRegistry& registry)
    : loop_(loop), resources_(resources), registry_(registry) {}

about_dialog::~about_dialog() { end(); }

void about_dialog::open() {
  if (window_ != 0) return;
  retired_.reset();
  window_ = loop_.create_window([this](const engine::loop::Message& message) { return proc(message); });
  view_ = std::make_unique<engine::page::PageView>(loop_, resources_, registry_);
  view_->attach_window_handler(this, kBehaviorGroup);
  load_page(*view_, PAGE_ABOUT);
  loop_.enter_modal(window_);
}

void about_dialog::end() {
  if (window_ == 0) return;
  loop_.leave_modal();
  view_->detach_window_handler(this);
  // The click that ends the dialog is still being dispatched in the view:
  // the page goes at the next open or with the dialog.
  retired_ = std::move(view_);
  loop_.destroy_window(window_);
  window_ = 0;
}

std::intptr_t about_dialog::proc(const engine::loop::Message& message) {
  if (message.message == engine::loop::kCloseMessage) end();
  return 0;
}

bool about_dialog::on_event(const engine::dom::Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kButtonClick) return false;
  if (strcasecmp(event.target.attribute("name").c_str(), "ok") != 0) return false;
  end();
  return true;
}

}  // namespace TeGui
