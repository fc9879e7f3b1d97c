// The settings window on its real page: filled from the settings file,
// written back on "close" and left alone by the close box and by "cancel";
// the proxy, automatic sign-in and page size faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/app_events.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "keep_png.h"
#include "painted_pixels.h"
#include "settings/settings_ctrl.h"
#include "settings/settings_view.h"
#include "testing/gui_bench.h"
#include "views/dialog_wnd.h"

namespace TeGui::testing {
namespace {

using engine::loop::WindowId;
using TeCore::Svc::session_manager;

// Opens the settings dialog on a bench, works its controls and compares what reached the settings
// file. Starting values go into the bench's settings before open(), since the page is filled from
// them. A test then clicks a button by its btnid or closes the window, and reads the result
// through stored(), whose fresh object cannot see a value that merely changed in memory. A refused
// save leaves the dialog open, so the same window can be corrected and tried again.
class SettingsPage : public ::testing::Test {
 protected:
  // The members are built before this body runs, so bench already has its data folder although it
  // is declared further down.
  SettingsPage() {
    // The autostart entry goes under the bench's own folder.
    setenv("XDG_CONFIG_HOME", bench.core().data_folder().c_str(), 1);
  }
  // The variable belongs to the whole process and names this bench's folder, so it must not last
  // into the next test.
  ~SettingsPage() override { unsetenv("XDG_CONFIG_HOME"); }

  // Sets the window id that find, click and the rendering calls use. Call it before them, and
  // again after the dialog has closed.
  void open() {
    window = dialog.create(0, {});
    bench.pump();
  }
  engine::dom::Element find(std::string_view selector) { return bench.find(window, selector); }
  bool checked(std::string_view selector) { return find(selector).has_state(engine::dom::kStateChecked); }
  std::string value(std::string_view selector) { return engine::controls::value_text(find(selector)); }
  void set_value(std::string_view selector, std::string_view text) {
    engine::controls::set_value(find(selector), std::string(text));
  }
  // Presses and releases the mouse on the element, then pumps, so that a save or a close set off
  // by the click has been handled on return.
  void click(std::string_view selector) {
    auto target = find(selector);
    bench.page(window).mouse(engine::events::kMouseDown, target);
    bench.page(window).mouse(engine::events::kMouseUp, target);
    bench.pump();
  }
  // What the settings file holds, read by a fresh settings object.
  TeCore::setting& stored() {
    // Each call destroys the object of the call before. Copy values out of the result rather than
    // holding the reference across another call.
    file = std::make_unique<TeCore::setting>(bench.core().data_folder());
    return *file;
  }
  // Leaves a remembered entry with a password. The flag for automatic sign-in is separate: with
  // false the entry can exist while automatic sign-in is off.
  void remember(bool enable) {
    TeCore::Mdl::User user;
    user.account = u"13800000000";
    user.password = u"secret";
    bench.core().settings().set_auto_login(user, enable);
    bench.core().settings().save();
  }

  // Declared ahead of the dialog, which uses its windows: it is built first and destroyed last.
  GuiBench bench;
  dialog_wnd<settings_view> dialog{bench.windows()};
  WindowId window = 0;
  std::unique_ptr<TeCore::setting> file;
};

TEST_F(SettingsPage, OpensFilledFromTheSettings) {
  ASSERT_TRUE(engine::testing::pin_test_fonts());  // before the first layout
  TeCore::setting& settings = bench.core().settings();
  // The password contains a quotation mark, which has to come through to the field unchanged.
  // Giving a host here also turns the proxy on, as the checks below expect.
  settings.setProxy(u"proxy.example", u"3128", u"alice", u"pa\"ss");
  settings.set_delta(50);
  settings.set_auto_start(true);
  remember(true);
  open();
  EXPECT_TRUE(checked("#f-auto-start"));
  EXPECT_TRUE(checked("#f-auto-signin"));
  EXPECT_TRUE(checked("#f-use-proxy"));
  EXPECT_FALSE(checked("#f-auto-proxy"));
  EXPECT_EQ(value("#f-proxy-host"), "proxy.example");
  EXPECT_EQ(value("#f-proxy-port"), "3128");
  EXPECT_TRUE(checked("#f-proxy-auth"));
  EXPECT_EQ(value("#f-proxy-user"), "alice");
  EXPECT_EQ(value("#f-proxy-pass"), "pa\"ss");
  EXPECT_EQ(value("#f-page-delta"), "50");
  EXPECT_FALSE(find("#proxy-fields").has_attribute("disabled"));
  EXPECT_EQ(find("h3[key=account-settings]").text(), "Account设置");
  keep_png(bench.page(window), "settings", 500, 420);
}

TEST_F(SettingsPage, SavesToTheFileAndCloses) {
  open();
  EXPECT_TRUE(checked("#f-auto-proxy"));
  EXPECT_TRUE(find("#proxy-fields").has_attribute("disabled"));
  // With no page size stored, get_delta gives 0, as CloseBoxAndCancelWriteNothing shows; the page
  // offers 10 in its place.
  EXPECT_EQ(value("#f-page-delta"), "10");
  // The proxy fields stay disabled until the proxy is chosen, so this click comes before they are
  // filled.
  click("#f-use-proxy");
  EXPECT_FALSE(find("#proxy-fields").has_attribute("disabled"));
  // Blanks around the host and port look right in the fields: they go.
  set_value("#f-proxy-host", "10.0.0.8 ");
  set_value("#f-proxy-port", " 8080");
  click("#f-proxy-auth");
  set_value("#f-proxy-user", "bob");
  set_value("#f-proxy-pass", "pw");
  set_value("#f-page-delta", "30");
  click("#f-auto-start");
  click("button[btnid=51]");
  EXPECT_FALSE(dialog.exists());

  // A copy, because the later calls of stored() replace the object it was read from.
  tvr_proxy proxy = stored().getProxy();
  EXPECT_TRUE(proxy.enable);
  EXPECT_EQ(proxy.host, "10.0.0.8");
  EXPECT_EQ(proxy.port, "8080");
  EXPECT_EQ(proxy.user, "bob");
  EXPECT_EQ(proxy.password, "pw");
  EXPECT_EQ(stored().get_delta(), 30u);
  // Automatic start also has an effect outside the settings file: a desktop entry under the folder
  // that the constructor put into XDG_CONFIG_HOME.
  EXPECT_TRUE(std::filesystem::exists(bench.core().data_folder() + "/autostart/tevaro-relay.desktop"));
}

TEST_F(SettingsPage, AProxyPasswordThatCannotBeKeptIsShownAndThePageStays) {
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  // A key file that can be neither read nor replaced.
  std::filesystem::create_directory(bench.core().data_folder() + "/secret.key");
  open();
  click("#f-use-proxy");
  set_value("#f-proxy-host", "10.0.0.8");
  set_value("#f-proxy-port", "8080");
  click("#f-proxy-auth");
  set_value("#f-proxy-user", "bob");
  set_value("#f-proxy-pass", "pw");
  // A baseline: no error red before the save, so the red counted afterwards comes from the
  // message.
  EXPECT_EQ(count_pixels(engine::paint::render_to_png(bench.page(window), 420, 420), is_error_red), 0);
  click("button[btnid=51]");
  ASSERT_TRUE(dialog.exists()) << "the page stays for another try";
  EXPECT_FALSE(find("#proxy-error").has_attribute("collapsed"));
  EXPECT_EQ(find("#proxy-error").text(), "密钥文件 " + bench.core().data_folder() +
                                             "/secret.key 是一个文件夹,无法读取或保存密码;保存的密码仍然保留")
      << "names the file and what is wrong with it";
  // More than 20 pixels are asked for, so that a few stray ones do not pass for painted text.
  EXPECT_GT(count_pixels(engine::paint::render_to_png(bench.page(window), 420, 420), is_error_red), 20)
      << "the error is painted";
  keep_png(bench.page(window), "settings-proxy-password-failed", 420, 420);
  // The failed password holds back the whole proxy change, including the switch that turns the
  // proxy on.
  EXPECT_FALSE(stored().getProxy().enable) << "nothing was changed";
}

TEST_F(SettingsPage, ProxyOffKeepsHostAndPortAndUncheckedAuthenticationDropsTheUser) {
  bench.core().settings().setProxy(u"h", u"1", u"alice", u"pw");
  open();
  // The box starts ticked because a proxy user is set, so this click unticks it.
  click("#f-proxy-auth");
  click("button[btnid=51]");
  tvr_proxy proxy = stored().getProxy();
  // Dropping the authentication leaves the proxy itself on.
  EXPECT_TRUE(proxy.enable);
  EXPECT_EQ(proxy.user, "");
  EXPECT_EQ(proxy.password, "");

  open();
  // With the stored user now empty, the reopened page shows the authentication box unticked.
  EXPECT_FALSE(checked("#f-proxy-auth"));
  click("#f-auto-proxy");
  click("button[btnid=51]");
  proxy = stored().getProxy();
  EXPECT_FALSE(proxy.enable);
  // Host and port outlast switching the proxy off, so the user need not type them again when
  // turning it back on.
  EXPECT_EQ(proxy.host, "h");
  EXPECT_EQ(proxy.port, "1");
}

TEST_F(SettingsPage, AutomaticSignInChangesOnlyTheFlagOfARememberedEntry) {
  // Signed out, turning it off turns it off.
  remember(true);
  open();
  // The box opens ticked because of remember(true); the click turns automatic sign-in off.
  click("#f-auto-signin");
  click("button[btnid=51]");
  EXPECT_FALSE(stored().is_auto_login());
  TeCore::Mdl::User user;
  bool enable = true;
  stored().get_auto_login(user, enable);
  EXPECT_EQ(user.account, u"13800000000");  // the entry itself stays

  // Without a remembered entry, checking it makes none, and the page says so
  // and stays open with the box unticked; "close" then closes.
  bench.core().settings().delete_auto_login();
  open();
  EXPECT_FALSE(engine::css::is_visible(find("#auto-signin-note")));
  click("#f-auto-signin");
  click("button[btnid=51]");
  TeCore::Mdl::User none;
  stored().get_auto_login(none, enable);
  EXPECT_TRUE(none.account.empty());
  ASSERT_TRUE(dialog.exists());
  EXPECT_TRUE(engine::css::is_visible(find("#auto-signin-note")));
  EXPECT_NE(find("#auto-signin-note").text().find("登录"), std::string::npos);
  // The page takes the tick back itself. The next click on the button therefore has nothing left
  // to refuse, and the dialog closes.
  EXPECT_FALSE(checked("#f-auto-signin"));
  click("button[btnid=51]");
  EXPECT_FALSE(dialog.exists());
}

// Signed in, ticking the box remembers the current sign-in with automatic
// sign-in on; a sign-in without a password to keep cannot be, and the page
// says so.
TEST_F(SettingsPage, AutomaticSignInRemembersTheCurrentSignIn) {
  // Opened before the dialog, so there is a current sign-in to remember; its account is compared
  // at the end.
  const std::u16string account = bench.core().open_session();
  bench.pump();
  open();
  click("#f-auto-signin");
  click("button[btnid=51]");
  ASSERT_TRUE(dialog.exists());  // the bench's session holds no password
  EXPECT_TRUE(engine::css::is_visible(find("#auto-signin-note")));
  EXPECT_FALSE(stored().is_auto_login());
  // The refused save left the dialog open, so it is closed through its window before open() makes
  // a new one.
  bench.windows().close(window);
  bench.pump();

  TeCore::Mdl::User user = bench.sessions().get_current_user();
  // The one difference from the refused attempt: now the current user has a password, and the same
  // two clicks succeed.
  user.password = u"demo123";
  bench.sessions().set_current_user(user);
  open();
  click("#f-auto-signin");
  click("button[btnid=51]");
  EXPECT_FALSE(dialog.exists());
  TeCore::Mdl::User remembered;
  bool enable = false;
  stored().get_auto_login(remembered, enable);
  EXPECT_TRUE(enable);
  EXPECT_EQ(remembered.account, account);
  EXPECT_FALSE(remembered.password.empty());
}

TEST_F(SettingsPage, CloseBoxAndCancelWriteNothing) {
  open();
  set_value("#f-page-delta", "99");
  click("#f-use-proxy");
  // Stands for the close box: the window goes without any button of the page being clicked.
  bench.windows().close(window);
  bench.pump();
  EXPECT_FALSE(dialog.exists());
  EXPECT_FALSE(stored().getProxy().enable);

  open();
  set_value("#f-page-delta", "99");
  // The test adds this button itself; the dialog reacts to its btnid of 52.
  find("#main").append_html("<button #cancel btnid=52>取消</button>");
  click("#cancel");
  EXPECT_FALSE(dialog.exists());
  // 0 means that no page size was stored: neither the typed 99 nor the 10 the page offers was
  // written.
  EXPECT_EQ(stored().get_delta(), 0u);
}

TEST_F(SettingsPage, PageSizeKeepsDigitsOnlyAndIsBounded) {
  struct Case {
    const char* typed;
    unsigned stored;
  };
  // Leading blanks are skipped and reading stops at the first character that is no digit: "1a2"
  // gives 1, "12 3" gives 12, and "-5" gives 0 because no digit comes first. Values above 200
  // become 200, and so does a number of twenty digits, which must not wrap around.
  const Case cases[] = {{"30", 30}, {" 30", 30}, {"1a2", 1},   {"12 3", 12}, {"-5", 0},
                        {"abc", 0}, {"0", 0},    {"200", 200}, {"201", 200}, {"99999999999999999999", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(settings_ctrl::parse_page_delta(c.typed), c.stored);
  }
  // No page size is refused with a word, the window stays and nothing is stored.
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  // A valid value to start from, so that a refused entry written by mistake would show as
  // something other than 30.
  bench.core().settings().set_delta(30);
  open();
  // Both texts parse to 0, which the page treats as no page size. The two rounds use the same open
  // window.
  for (const char* typed : {"abc", "0"}) {
    SCOPED_TRACE(typed);
    set_value("#f-page-delta", typed);
    click("button[btnid=51]");
    ASSERT_TRUE(dialog.exists());
    EXPECT_EQ(find("#page-delta-error").text(), "每页显示短信数须为 1 到 200");
    EXPECT_GT(count_pixels(engine::paint::render_to_png(bench.page(window), 420, 420), is_error_red), 20)
        << "the word is painted";
    EXPECT_EQ(stored().get_delta(), 30u);
  }
  // After two refusals the same window still accepts a valid number, stores it and closes.
  set_value("#f-page-delta", "25");
  click("button[btnid=51]");
  EXPECT_FALSE(dialog.exists());
  EXPECT_EQ(stored().get_delta(), 25u);
}

TEST_F(SettingsPage, MarksTheSignedInState) {
  open();
  EXPECT_FALSE(find("#main").has_attribute("loggedin"));
  // The session starts while the dialog is already open, so the page has to follow the change and
  // not just read the state when it opens. The pump lets that news reach it.
  bench.core().open_session();
  bench.pump();
  EXPECT_TRUE(find("#main").has_attribute("loggedin"));
  bench.sessions().handle_logout(true);
  bench.pump();
  EXPECT_FALSE(find("#main").has_attribute("loggedin"));
}

}  // namespace
}  // namespace TeGui::testing
