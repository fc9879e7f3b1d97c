// The contacts manager's view: what the main view asks for reaches the page
// as app events, and its button 50 closes the window.
#include "views/edit_view.h"

#include <gtest/gtest.h>

#include "app/app_events.h"
#include "engine/css/selection.h"
#include "testing/gui_bench.h"

namespace TeGui {
namespace {

class event_log : public engine::events::EventHandler {
 public:
  event_log() : EventHandler(engine::events::kBehaviorGroup) {}
  bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
    if (!event.sinking() && event.cmd >= 270 && event.cmd <= 271)
      seen.emplace_back(event.cmd, static_cast<std::intptr_t>(event.reason));
    return false;
  }
  std::vector<std::pair<unsigned, std::intptr_t>> seen;
};

TEST(EditView, MainViewRequestsBecomeAppEventsAndButtonFiftyCloses) {
  testing::GuiBench bench;
  int closes = 0;
  edit_view view(bench.page().view(), [&] { ++closes; });
  bench.pump();
  event_log log;
  auto body = engine::css::select_first(bench.page().root(), "body");
  bench.page().view().attach_handler(body, &log, engine::events::kBehaviorGroup);
  view.contacts_manager(42, 0);
  view.contacts_manager(5, 2);
  view.contacts_manager(static_cast<std::uintptr_t>(-1), 0);
  view.contacts_manager(9, 1);
  bench.pump();
  using seen_t = std::vector<std::pair<unsigned, std::intptr_t>>;
  EXPECT_EQ(
      log.seen,
      (seen_t{{EV_EDIT_CONTACT, 42}, {EV_NEW_CONTACT, 0}, {EV_EDIT_CONTACT, -1}, {EV_EDIT_CONTACT, -1}}));
  bench.page().view().send_event(bench.find("button[btnid=50]"), engine::events::kButtonClick);
  EXPECT_EQ(closes, 1);
  bench.page().view().detach_handler(body, &log);
}

}  // namespace
}  // namespace TeGui
