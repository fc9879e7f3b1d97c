// The contacts manager's window: what the main view asks for reaches the
// page as app events, its button 50 closes the window, and the window's
// rectangle goes into the signed-in user's history when it closes.
#include "contacts/edit_view.h"

#include <gtest/gtest.h>

#include "base/app_events.h"
#include "base/window_messages.h"
#include "testing/gui_bench.h"
#include "views/dialog_wnd.h"

namespace TeGui {
namespace {

// Hears the requests on their way down: the editor that takes one is the
// last to hear it.
class event_log : public engine::events::EventHandler {
 public:
  event_log() : EventHandler(engine::events::kBehaviorGroup) {}
  bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
    if (event.sinking() && event.cmd >= 270 && event.cmd <= 271)
      seen.emplace_back(event.cmd, static_cast<std::intptr_t>(event.reason));
    return false;
  }
  std::vector<std::pair<unsigned, std::intptr_t>> seen;
};

TEST(EditView, MainViewRequestsBecomeAppEventsOnTheBody) {
  testing::GuiBench bench;
  dialog_wnd<edit_view> dialog(bench.windows());
  auto window = dialog.create(0, {0, 0, 600, 450});
  EXPECT_EQ(bench.windows().title(window), "管理通讯录 - Kilvo");
  event_log log;
  auto body = bench.find(window, "body");
  bench.page(window).attach_handler(body, &log, engine::events::kBehaviorGroup);
  auto post = [&](std::uintptr_t value, std::intptr_t mode) {
    bench.loop().post({window, WM_CONTACTS_MANAGER, value, mode});
  };
  post(42, 0);
  post(5, 2);
  post(static_cast<std::uintptr_t>(-1), 0);  // the main page's button 1: nothing selected
  post(9, 1);
  bench.pump();
  using seen_t = std::vector<std::pair<unsigned, std::intptr_t>>;
  EXPECT_EQ(
      log.seen,
      (seen_t{{EV_EDIT_CONTACT, 42}, {EV_NEW_CONTACT, 0}, {EV_EDIT_CONTACT, -1}, {EV_EDIT_CONTACT, -1}}));
  bench.page(window).detach_handler(body, &log);
}

TEST(EditView, ButtonFiftyClosesAndTheRectangleGoesToTheUsersHistory) {
  testing::GuiBench bench;
  bench.core().history().load_user_history(u"13800138000");
  dialog_wnd<edit_view> dialog(bench.windows());
  auto window = dialog.create(0, {0, 0, 600, 450});
  bench.windows().move(window, {120, 80, 640, 480});

  bench.page(window).send_event(bench.find(window, "button[btnid=50]"), engine::events::kButtonClick);
  EXPECT_TRUE(dialog.exists());  // the close is posted
  bench.pump();
  EXPECT_FALSE(dialog.exists());
  long left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(bench.core().history().get_edit_rect(left, top, right, bottom));
  EXPECT_EQ((std::vector<long>{left, top, right, bottom}), (std::vector<long>{120, 80, 760, 560}));
  bench.core().history().load_user_history(u"");
}

}  // namespace
}  // namespace TeGui
