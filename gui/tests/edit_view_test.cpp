// The contacts manager's window: what the main view asks for reaches the
// page as app events, its button 50 closes the window, and the window's
// rectangle goes into the signed-in user's history when it closes.
#include "contacts/edit_view.h"

#include <gtest/gtest.h>

#include "app/app_events.h"
#include "app/window_messages.h"
#include "tecore/settings/globals.h"
#include "view_fixture.h"
#include "views/dialog_wnd.h"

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

TEST(EditView, MainViewRequestsBecomeAppEventsOnTheBody) {
  testing::view_bench views;
  dialog_wnd<edit_view> dialog(views.host);
  auto window = dialog.create(0, {0, 0, 600, 450});
  EXPECT_EQ(views.host.title(window), kContactsManagerTitle);
  event_log log;
  auto body = views.find(window, "body");
  views.page(window).attach_handler(body, &log, engine::events::kBehaviorGroup);
  auto post = [&](std::uintptr_t value, std::intptr_t mode) {
    views.bench.loop().post({window, WM_CONTACTS_MANAGER, value, mode});
  };
  post(42, 0);
  post(5, 2);
  post(static_cast<std::uintptr_t>(-1), 0);  // the main page's button 1: nothing selected
  post(9, 1);
  views.bench.pump();
  using seen_t = std::vector<std::pair<unsigned, std::intptr_t>>;
  EXPECT_EQ(
      log.seen,
      (seen_t{{EV_EDIT_CONTACT, 42}, {EV_NEW_CONTACT, 0}, {EV_EDIT_CONTACT, -1}, {EV_EDIT_CONTACT, -1}}));
  views.page(window).detach_handler(body, &log);
}

TEST(EditView, ButtonFiftyClosesAndTheRectangleGoesToTheUsersHistory) {
  testing::view_bench views;
  TeCore::_history.load_user_history(u"13800138000");
  dialog_wnd<edit_view> dialog(views.host);
  auto window = dialog.create(0, {0, 0, 600, 450});
  views.host.move(window, {120, 80, 640, 480});

  views.page(window).send_event(views.find(window, "button[btnid=50]"), engine::events::kButtonClick);
  EXPECT_TRUE(dialog.exists());  // the close is posted
  views.bench.pump();
  EXPECT_FALSE(dialog.exists());
  long left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(TeCore::_history.get_edit_rect(left, top, right, bottom));
  EXPECT_EQ((std::vector<long>{left, top, right, bottom}), (std::vector<long>{120, 80, 760, 560}));
  TeCore::_history.load_user_history(u"");
}

}  // namespace
}  // namespace TeGui
