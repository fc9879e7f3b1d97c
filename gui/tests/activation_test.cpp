// The phone-activation step ("register-ctrl") on a copy of the service's
// registration page, and "modified-button".
#include "signin_fixture.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

// The parts of the service's page that the controller uses.
constexpr char kActivationPage[] = R"(<html><head><style>
  body { behavior: register-ctrl; }
  [collapsed] { visibility: collapse; }
</style></head><body>
  <input type=text #phone value="13800000000">
  <input type=password #pass value="secret">
  <div #progress animation=on></div>
  <div #mobile-activating>正在激活</div>
  <div #mobile-activated collapsed>已激活</div>
  <div #mobile-timeout collapsed>超时</div>
  <button #retry btnid=801 collapsed>重试</button>
  <button type=checkbox #login collapsed checked>登录</button>
  <button #finish btnid=800 disabled>完成</button>
</body></html>)";

// Hosts the registration page in a window of its own, `web`. Call open_page first: the other web
// helpers dereference that window's page.
class Activation : public signin_fixture {
 protected:
  void open_page(std::string_view html = kActivationPage) {
    start();
    web = windows.create({});
    windows.page(web)->load_html(html);
    bench.pump();
  }
  engine::page::PageView& web_page() { return *windows.page(web); }
  engine::dom::Element web_find(std::string_view selector) {
    return engine::css::select_first(web_page().root(), selector);
  }
  // Goes by the attribute alone, which the page's style rule turns into hidden; layout is not
  // consulted.
  bool web_shown(std::string_view selector) { return !web_find(selector).has_attribute("collapsed"); }
  void web_click(std::string_view selector) {
    web_page().mouse(engine::events::kMouseDown, web_find(selector));
    web_page().mouse(engine::events::kMouseUp, web_find(selector));
    bench.pump();
  }
  // Signs the account in, then reports its phone as online. The active flag is cleared first so
  // that a later check for true proves something: a flag left over as true would pass without the
  // finish click.
  void phone_online() {
    bench.sessions().set_mobile_active(false);
    TeCore::Mdl::User user;
    user.account = u"13800000000";
    bench.sessions().handle_login("session", user);
    bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
    bench.pump();
  }

  engine::loop::WindowId web = 0;
};

TEST_F(Activation, SignsInQuietlyAndFinishingShowsTheMainPage) {
  open_page();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins[0]->quiet);
  EXPECT_EQ(logins[0]->account, u"13800000000");
  EXPECT_EQ(logins[0]->password, u"secret");
  // None of these states may count as the phone being online, so the page must still be waiting
  // after all three.
  for (auto state : {session_manager::BIND_WAITING, session_manager::BIND_CLIENT_NOT_RUNNING,
                     session_manager::BIND_CLIENT_OUTDATED})
    signal(TeCore::Svc::MOBILE_BIND_CHANGED, state);
  EXPECT_FALSE(web_shown("#mobile-activated"));
  phone_online();
  EXPECT_TRUE(web_shown("#mobile-activated"));
  EXPECT_FALSE(web_shown("#mobile-activating"));
  EXPECT_FALSE(web_find("#finish").has_state(engine::dom::kStateDisabled));
  EXPECT_EQ(web_find("#progress").attribute("animation"), "off");
  // The wait ended with the phone: nothing signs the account off later.
  bench.advance(120000);
  // 120000 ms is the full wait, as the timeout test shows, so a timer still running would have
  // fired by now and shown the timeout.
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
  EXPECT_FALSE(web_shown("#mobile-timeout"));
  // The page's #login box is checked, so finishing keeps the account signed in and goes on to the
  // main page; the test without the box ends on the sign-in page.
  web_click("#finish");
  EXPECT_TRUE(bench.sessions().is_mobile_active());
  EXPECT_EQ(page_id(), PAGE_MAIN);
}

TEST_F(Activation, TimeoutSignsOffAndRetryStartsOver) {
  open_page();
  // Pins the limit to the millisecond: nothing at 119999, the timeout at 119999 + 1 = 120000.
  bench.advance(119999);
  EXPECT_FALSE(web_shown("#mobile-timeout"));
  bench.advance(1);
  EXPECT_TRUE(web_shown("#mobile-timeout"));
  EXPECT_TRUE(web_shown("#retry"));
  EXPECT_EQ(web_find("#progress").attribute("animation"), "off");
  // Retry must send a second quiet sign-in and bring back the waiting view, with the button itself
  // hidden again.
  web_click("#retry");
  EXPECT_EQ(logins.size(), 2u);
  EXPECT_TRUE(logins[1]->quiet);
  EXPECT_TRUE(web_shown("#mobile-activating"));
  EXPECT_FALSE(web_shown("#retry"));
  bench.advance(119999);  // the wait starts from zero
  EXPECT_FALSE(web_shown("#mobile-timeout"));
}

TEST_F(Activation, FinishWithoutTheLoginBoxSignsOff) {
  std::string page = kActivationPage;
  // Cuts out the whole #login button, up to and including the 9 characters of its "</button>".
  // That end tag is sought from "type=checkbox" on because the first one in the page belongs to
  // #retry, which stands before #login: a length measured to it would wrap below zero and cut the
  // rest of the page.
  page.replace(page.find("<button type=checkbox"),
               page.find("</button>", page.find("type=checkbox")) + 9 - page.find("<button type=checkbox"),
               "");
  open_page(page);
  phone_online();
  web_click("#finish");
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_OUT);
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
}

// The quiet sign-in must not apply the sign-in page's boxes to its account.
TEST_F(Activation, QuietSignInLeavesTheRememberedSignInAlone) {
  // Stores another account with automatic sign-in off, differing from the activated one in its
  // number, so that any overwrite by the quiet sign-in shows up in the comparison at the end.
  TeCore::Mdl::User other;
  other.account = u"13700000000";
  other.password = u"digest";
  TeGui::core().settings->set_auto_login(other, false);
  open_page();
  phone_online();
  TeCore::Mdl::User stored;
  // Starts as the opposite of the stored value, so the false expected below has to come from the
  // settings.
  bool enable = true;
  TeGui::core().settings->get_auto_login(stored, enable);
  EXPECT_EQ(stored.account, u"13700000000");
  EXPECT_FALSE(enable);
}

TEST_F(Activation, ModifiedButtonClicksOnTheMainButtonPressOnly) {
  start();
  engine::loop::WindowId window = windows.create({});
  auto& view_page = *windows.page(window);
  view_page.load_html(
      "<html><body><div #mark style='behavior: modified-button' btnid=14>x</div></body></html>");
  bench.pump();
  int clicks = 0;
  // Counts the clicks that reach the page's root. Sinking events are passed over so that a click
  // seen on its way down and again on its way up counts once, and returning false leaves the event
  // unhandled.
  struct counter : engine::events::EventHandler {
    int* clicks;
    explicit counter(int* c) : EventHandler(engine::events::kBehaviorGroup), clicks(c) {}
    bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
      if (!event.sinking() && event.cmd == engine::events::kButtonClick) ++*clicks;
      return false;
    }
  } count(&clicks);
  auto mark = engine::css::select_first(view_page.root(), "#mark");
  view_page.attach_handler(view_page.root(), &count, engine::events::kBehaviorGroup);
  // The other button comes first, while the count is still 0, so a click raised by it cannot be
  // mistaken for one from the main button.
  view_page.mouse(engine::events::kMouseDown, mark, engine::events::kPropButton);
  bench.pump();
  EXPECT_EQ(clicks, 0);
  view_page.mouse(engine::events::kMouseDown, mark, engine::events::kMainButton);
  bench.pump();
  EXPECT_EQ(clicks, 1);  // before the release
  // The handler lives on this function's stack while the page belongs to the window host, so it
  // has to be detached before the test returns or the page would keep a dangling pointer.
  view_page.detach_handler(view_page.root(), &count);
}

}  // namespace
}  // namespace TeGui::testing
