// The sign-in page (page 1000 with "login-ctrl") in the main view's frame:
// the remembered sign-in, the three views, Enter and the buttons, cancel,
// and what is remembered after a sign-in.
#include <boost/signals2/connection.hpp>

#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "painted_image.h"
#include "signin_fixture.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui::testing {
namespace {

using TeCore::Svc::SignalManager;

class SignInPage : public signin_fixture {
 protected:
  void remember(std::u16string account, std::u16string password, bool enable) {
    TeCore::Mdl::User user;
    user.account = std::move(account);
    user.password = std::move(password);
    TeGui::core().settings->set_auto_login(user, enable);
  }
  bool checked(std::string_view selector) { return find(selector).has_state(engine::dom::kStateChecked); }
  std::string value(std::string_view selector) { return engine::controls::value_text(find(selector)); }
  void set_value(std::string_view selector, std::string_view text) {
    engine::controls::set_value(find(selector), std::string(text));
  }
  void sign_in_with(std::string_view account, std::string_view password) {
    set_value("#text-phone", account);
    set_value("#text-password", password);
    press_enter("#text-password");
  }
};

TEST_F(SignInPage, OpensOnTheFormWithTheRecentAccountsEscaped) {
  TeGui::core().history->set_recent_user(u"13900000000");
  TeGui::core().history->set_recent_user(u"a<b>");
  start();
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
  EXPECT_TRUE(shown("#main"));
  EXPECT_FALSE(shown("#progress"));
  EXPECT_FALSE(shown("#error"));
  auto options = engine::css::select_all(find("#text-phone popup"), "option");
  ASSERT_GE(options.size(), 2u);
  EXPECT_EQ(options[0].text(), "a<b>");  // a name, never markup
  EXPECT_EQ(value("#text-phone"), "a<b>");
}

TEST_F(SignInPage, RememberedSignInFillsTheBoxesForItsAccountOnly) {
  struct Case {
    const char* what;
    std::u16string account, password;
    bool enable;
    std::string expected_password;
    bool auto_login, remember;
  };
  const Case cases[] = {
      {"auto sign-in", u"13800000000", u"digest", true, "memoryval", true, false},
      {"remembered password", u"13800000000", u"digest", false, "memoryval", false, true},
      {"no password", u"13800000000", u"", true, "", false, false},
      {"no account", u"", u"digest", true, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.reset();
    TeGui::core().settings->delete_auto_login();
    if (!c.account.empty() || !c.password.empty()) remember(c.account, c.password, c.enable);
    if (frame) windows.destroy(frame);
    start();
    EXPECT_EQ(value("#text-password"), c.expected_password);
    EXPECT_EQ(checked("#auto-login"), c.auto_login);
    EXPECT_EQ(checked("#remember-password"), c.remember);
    for (auto& login : logins) login->join();
    sign_in_slot::instance().finish();
  }
}

TEST_F(SignInPage, ChoosingAnotherAccountClearsThePasswordAndTheBoxes) {
  remember(u"13800000000", u"digest", false);
  start();
  set_value("#text-phone", "13900000000");
  page().send_event(find("#text-phone"), engine::events::kSelectSelectionChanged);
  EXPECT_EQ(value("#text-password"), "");
  EXPECT_FALSE(checked("#remember-password"));
  set_value("#text-phone", "13800000000");
  page().send_event(find("#text-phone"), engine::events::kSelectSelectionChanged);
  EXPECT_EQ(value("#text-password"), "memoryval");
  EXPECT_TRUE(checked("#remember-password"));
  EXPECT_FALSE(checked("#auto-login"));
}

TEST_F(SignInPage, MemoryvalSendsTheStoredDigestOnlyForTheStoredAccount) {
  remember(u"13800000000", u"digest", false);
  start();
  sign_in_with("13800000000", "memoryval");
  ASSERT_EQ(logins.size(), 1u);
  TeCore::Mdl::User stored;
  bool enable = false;
  TeGui::core().settings->get_auto_login(stored, enable);
  EXPECT_EQ(stored.password.size(), 40u);  // kept as its digest
  EXPECT_EQ(logins[0]->password, stored.password);
  EXPECT_FALSE(logins[0]->quiet);
  signal(TeCore::Svc::LOGIN_FAILED, SignalManager::LOGIN_BAD_CREDENTIALS);
  sign_in_with("13900000000", "memoryval");
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[1]->password, u"memoryval");
}

TEST_F(SignInPage, EmptyPasswordFocusesThePasswordBoxAndSignsNothingIn) {
  start();
  sign_in_with("13800000000", "");
  EXPECT_TRUE(logins.empty());
  EXPECT_EQ(page().focus(), find("#text-password"));
}

TEST_F(SignInPage, EnterSignsInFromTheEditorsOnlyAndASecondOneIsIgnored) {
  start();
  set_value("#text-phone", "13800000000");
  set_value("#text-password", "secret");
  press_enter("#auto-login");
  EXPECT_TRUE(logins.empty());
  press_enter("#text-password");
  press_enter("#text-password");  // before the progress view shows
  click("#btn-login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]->account, u"13800000000");
  EXPECT_EQ(logins[0]->password, u"secret");
}

TEST_F(SignInPage, ViewsFollowTheSignIn) {
  start();
  sign_in_with("13800000000", "wrong");
  signal(TeCore::Svc::LOGIN_STATE_CHANGED, session_manager::LOGGING_IN);
  EXPECT_FALSE(shown("#main"));
  EXPECT_TRUE(shown("#progress"));
  EXPECT_EQ(text("#progress>.content"), "登录中， 请等待...");
  signal(TeCore::Svc::LOGIN_FAILED, SignalManager::LOGIN_BAD_CREDENTIALS);
  EXPECT_TRUE(shown("#main"));
  EXPECT_FALSE(shown("#progress"));
  EXPECT_TRUE(shown("#error"));
  EXPECT_EQ(text("#error>.content"), "错误的用户名或密码");
  EXPECT_EQ(value("#text-password"), "wrong");  // kept for another try
  sign_in_with("13800000000", "again");
  signal(TeCore::Svc::LOGIN_STATE_CHANGED, session_manager::LOGGING_IN);
  EXPECT_FALSE(shown("#error"));
  signal(TeCore::Svc::LOGIN_FAILED, SignalManager::LOGIN_NETWORK_ERROR);
  EXPECT_EQ(text("#error>.content"), "遇到未知网络错误");
}

TEST_F(SignInPage, PhoneProgressTexts) {
  start();
  sign_in_with("13800000000", "secret");
  accept_sign_in(/*active=*/true, /*online=*/false);
  EXPECT_EQ(text("#progress>.content"), "连接手机中...");
  signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_WAITING);
  EXPECT_EQ(text("#progress>.content"), "连接手机中...");
  signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_CLIENT_NOT_RUNNING);
  EXPECT_EQ(text("#progress>.content"), "为了安全，请在手机端登录Kilvo...");
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
}

TEST_F(SignInPage, WhatIsRememberedAfterASignInOfThisPage) {
  struct Case {
    const char* what;
    bool auto_login, remember, active;
    bool stored, enable;
  };
  const Case cases[] = {
      {"auto sign-in", true, false, true, true, true},
      {"password only", false, true, true, true, false},
      {"neither: forgotten", false, false, true, false, false},
      // The core announces no LOGGED_IN for a phone not yet active: the
      // choice is stored all the same.
      {"inactive phone", false, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remember(u"13700000000", u"old", false);
    if (frame) windows.destroy(frame);
    view.reset();
    bench.sessions().handle_logout(true);
    bench.pump();
    start();
    find("#auto-login")
        .set_state(c.auto_login ? engine::dom::kStateChecked : 0u,
                   c.auto_login ? 0u : engine::dom::kStateChecked);
    find("#remember-password")
        .set_state(c.remember ? engine::dom::kStateChecked : 0u,
                   c.remember ? 0u : engine::dom::kStateChecked);
    sign_in_with("13800000000", "secret");
    accept_sign_in(c.active, /*online=*/true);
    TeCore::Mdl::User stored;
    bool enable = false;
    TeGui::core().settings->get_auto_login(stored, enable);
    EXPECT_EQ(!stored.account.empty(), c.stored);
    if (c.stored) {
      EXPECT_EQ(stored.account, u"13800000000");
      EXPECT_EQ(enable, c.enable);
    }
    EXPECT_FALSE(sign_in_slot::instance().running());
  }
}

TEST_F(SignInPage, CancelReachesTheAutomaticSignInOnTheGuiThread) {
  remember(u"13800000000", u"digest", true);
  start();
  ASSERT_EQ(logins.size(), 1u);  // the automatic sign-in
  EXPECT_EQ(sign_in_slot::instance().origin(), sign_in_origin::automatic);
  signal(TeCore::Svc::LOGIN_STATE_CHANGED, session_manager::LOGGING_IN);
  // The report waits until the click's own pumping is over, so that only the
  // pump below can deliver it.
  logins[0]->hold_report = true;
  click("#btn-cancel");
  logins[0]->join();
  EXPECT_TRUE(logins[0]->cancelled);
  EXPECT_TRUE(sign_in_slot::instance().running());  // the sign-in thread touched nothing
  bench.pump();
  EXPECT_FALSE(sign_in_slot::instance().running());
  // A new sign-in may start.
  sign_in_with("13800000000", "memoryval");
  EXPECT_EQ(logins.size(), 2u);
}

TEST_F(SignInPage, CancelAfterTheSessionIsUpSignsOff) {
  start();
  sign_in_with("13800000000", "secret");
  accept_sign_in(true, false);
  ASSERT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
  click("#btn-cancel");
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_OUT);
  EXPECT_TRUE(shown("#main"));
}

// The cancel is reported after the page that asked for it was replaced: the
// report is dropped with the page, and the new page signs in at once.
TEST_F(SignInPage, ACancelReportedAfterThePageWasReplacedIsDropped) {
  start();
  sign_in_with("13800000000", "secret");
  ASSERT_EQ(logins.size(), 1u);
  click("#btn-cancel");
  logins[0]->join();
  ASSERT_TRUE(logins[0]->cancelled);
  load_page(page(), PAGE_SIGN_IN);  // before the GUI thread saw the report
  EXPECT_FALSE(sign_in_slot::instance().running());
  sign_in_with("13800000000", "secret");
  ASSERT_EQ(logins.size(), 2u);
  bench.pump();  // the old report finds no page and touches nothing
  EXPECT_TRUE(sign_in_slot::instance().running());
  EXPECT_EQ(sign_in_slot::instance().service().get(), logins[1].get());
}

// A slot ahead of the page's replaces the page inside the emission: the
// page's controller is gone and must not be called for that signal.
TEST_F(SignInPage, AControllerWhosePageIsReplacedDuringASignalIsNotCalled) {
  start();
  boost::signals2::scoped_connection first = bench.signals().session_changed.connect(
      [this](int, boost::any) {
        if (page_id() == PAGE_SIGN_IN) load_page(page(), PAGE_MAIN);
      },
      boost::signals2::at_front);
  // The controller would show the failure view; called after its deletion,
  // the sanitizer stops the test. (A network failure: a refusal while the
  // main page shows is the main view's, which ends the session.)
  signal(TeCore::Svc::LOGIN_FAILED, SignalManager::LOGIN_NETWORK_ERROR);
  EXPECT_EQ(page_id(), PAGE_MAIN);
  EXPECT_FALSE(find("#error").is_valid());
}

}  // namespace
}  // namespace TeGui::testing

namespace TeGui::testing {
namespace {

// The keyboard road: account, Tab, password, Enter.
TEST_F(SignInPage, TabMovesFromTheAccountBoxToThePassword) {
  start();
  // Nothing is focused by the test: the page puts the keyboard in the account box.
  for (char c : std::string("demo")) {
    page().key(engine::events::kKeyDown, static_cast<unsigned char>(c));
    page().key(engine::events::kKeyChar, static_cast<unsigned char>(c));
    page().key(engine::events::kKeyUp, static_cast<unsigned char>(c));
  }
  bench.pump();
  // As the desktop delivers it: key-down, the character, key-up.
  page().key(engine::events::kKeyDown, 9);
  page().key(engine::events::kKeyChar, 9);
  page().key(engine::events::kKeyUp, 9);
  bench.pump();
  EXPECT_EQ(page().focus(), find("#text-password")) << page().focus().outer_html();
  for (char c : std::string("demo123")) {
    page().key(engine::events::kKeyDown, static_cast<unsigned char>(c));
    page().key(engine::events::kKeyChar, static_cast<unsigned char>(c));
    page().key(engine::events::kKeyUp, static_cast<unsigned char>(c));
  }
  bench.pump();
  EXPECT_EQ(engine::controls::value_text(find("#text-phone")), "demo");
  EXPECT_EQ(engine::controls::value_text(find("#text-password")), "demo123");
}

// On to the button by keyboard: the focused field and then the focused
// button show a ring in the program's blue, and Enter on the button signs in.
TEST_F(SignInPage, TabToTheButtonShowsTheFocusAndEnterPressesIt) {
  start();
  set_value("#text-phone", "demo");
  const auto tab = [&] {
    page().key(engine::events::kKeyDown, 9);
    page().key(engine::events::kKeyUp, 9);
    bench.pump();
  };
  const auto box = [&](std::string_view selector) {
    return page().layout().box(find(selector)).value_or(engine::layout::Rect{});
  };
  // Just left of a box, half way down: where its ring is drawn.
  const auto ring_at = [&](std::string_view selector, std::uint32_t color) {
    const testing::painted_image image(engine::paint::render_to_png(page(), 350, 700));
    const engine::layout::Rect at = box(selector);
    return image.shows(at.x - 1, at.y + at.height / 2, color, 24);
  };
  constexpr std::uint32_t kFieldRing = 0x8db4ea, kButtonRing = 0x3d7fd1;
  EXPECT_FALSE(ring_at("#text-password", kFieldRing));
  tab();
  ASSERT_EQ(page().focus(), find("#text-password"));
  EXPECT_TRUE(ring_at("#text-password", kFieldRing)) << "no ring round the focused field";
  set_value("#text-password", "demo123");
  EXPECT_FALSE(ring_at("#btn-login", kButtonRing));
  tab();
  tab();
  tab();
  ASSERT_EQ(page().focus(), find("#btn-login")) << page().focus().outer_html();
  EXPECT_FALSE(ring_at("#text-password", kFieldRing)) << "the ring stays behind";
  EXPECT_TRUE(ring_at("#btn-login", kButtonRing)) << "no ring round the focused button";
  EXPECT_TRUE(logins.empty());
  page().key(engine::events::kKeyDown, engine::events::kVkEnter);
  page().key(engine::events::kKeyUp, engine::events::kVkEnter);
  bench.pump();
  ASSERT_EQ(logins.size(), 1u) << "Enter on the focused button did not sign in";
  EXPECT_EQ(logins[0]->account, u"demo");
}

}  // namespace
}  // namespace TeGui::testing
