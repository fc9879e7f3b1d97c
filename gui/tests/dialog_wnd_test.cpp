// The page windows' frames: each dialog keeps its minimum size, closing one
// leaves the program running and the same frame opens it again; the shells
// of the compose, settings and conversation views; the toast's own window.
#include "views/dialog_wnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/app_events.h"
#include "base/window_messages.h"
#include "compose/send_view.h"
#include "contacts/edit_view.h"
#include "conversation/thread_view.h"
#include "engine/controls/controls.h"
#include "engine/layout/page_layout.h"
#include "settings/settings_view.h"
#include "status/toast_view.h"
#include "testing/gui_bench.h"
#include "views/html_window.h"

namespace TeGui {
namespace {

using engine::loop::WindowId;

// One dialog, whatever its view: the object that keeps its frame, and the frame's calls.
struct dialog_handle {
  // Shares ownership of the frame, or of the window that contains it, so the references caught in
  // the two callables stay valid for as long as the handle lives.
  std::shared_ptr<void> keeper;
  std::function<WindowId()> create;
  std::function<bool()> exists;
};

// Both lambdas hold the frame by reference, so the keeper must own that frame directly or through
// the object it is a member of; with an unrelated keeper the calls would dangle.
template <typename View>
dialog_handle handle(std::shared_ptr<void> keeper, dialog_wnd<View>& frame) {
  return {std::move(keeper),
          [&frame] {
            // Larger than every fixed minimum in the table, so a later shrink to the minimum is a
            // real change of size.
            return frame.create(0, {40, 30, 800, 700});
          },
          [&frame] { return frame.exists(); }};
}

// For a view whose frame stands alone: the shared pointer to the frame serves as its own keeper.
template <typename View>
dialog_handle plain(engine::host::WindowHost& host) {
  auto frame = std::make_shared<dialog_wnd<View>>(host);
  return handle(frame, *frame);
}

// Here the frame belongs to the html_window and is reached through dialog(), so the keeper has to
// be the whole window.
dialog_handle web_page(engine::host::WindowHost& host, engine::events::BehaviorRegistry& registry) {
  auto window = std::make_shared<html_window>(host, registry, "http://example.test/",
                                              [](const std::string&, const std::atomic<bool>&) {
                                                // A canned 404 with an empty body, so the test needs
                                                // no server.
                                                return fetch_result{404, ""};
                                              });
  // Must equal the minimum listed for "web page" in dialog_cases, and is set before the handle's
  // create runs.
  window->dialog().set_min_track({400, 500});  // as the registration page's opener sets it
  return handle(window, window->dialog());
}

struct dialog_case {
  const char* name;
  // Builds the dialog on the bench it is given; the handle refers to that bench's windows, so it
  // must be destroyed before the bench.
  std::function<dialog_handle(testing::GuiBench&)> make;
  std::string title;
  min_size min;  // {0, 0}: the conversation page's own, plus 50 in width
};

// A row added here is run by both the minimum size test and the reopening test.
std::vector<dialog_case> dialog_cases() {
  return {
      {"contacts manager",
       [](auto& v) { return plain<edit_view>(v.windows()); },
       "管理通讯录 - Kilvo",
       {550, 400}},
      {"compose", [](auto& v) { return plain<send_view>(v.windows()); }, "发送信息 - Kilvo", {350, 350}},
      {"settings", [](auto& v) { return plain<settings_view>(v.windows()); }, "设置", {500, 400}},
      {"web page",
       [](auto& v) { return web_page(v.windows(), v.registry()); },
       "Brenvo",
       {400, 500}},  // the loading page's title
      {"conversation", [](auto& v) { return plain<thread_view>(v.windows()); }, "Kilvo", {}},
  };
}

// The height is asked for the unpadded width, and the 50 is added to the width alone: a layout at
// least 300 wide gives 350 by the height needed at 300.
min_size conversation_min(engine::page::PageView& page) {
  int width = page.layout().min_width();
  return {width + 50, page.layout().min_height(width)};
}

TEST(DialogWnd, DraggingStopsAtEachDialogsMinimumSize) {
  for (const dialog_case& c : dialog_cases()) {
    SCOPED_TRACE(c.name);
    testing::GuiBench bench;
    auto dialog = c.make(bench);
    WindowId window = dialog.create();
    // A width of 0 selects the measured minimum, which needs the loaded page and so can only be
    // taken after create.
    min_size min = c.min.width ? c.min : conversation_min(bench.page(window));
    // Catches a page that measured as nothing: a layout width of 0 would give exactly 50, and the
    // size comparison below could then pass without proving much.
    EXPECT_GT(min.width, 50);
    // Below every minimum in both directions, so the rectangle read back is the limit itself.
    bench.windows().resize(window, {1, 1});
    auto r = bench.windows().rect(window);
    EXPECT_EQ((min_size{r.width, r.height}), min);
    EXPECT_EQ(bench.windows().title(window), c.title);
  }
}

TEST(DialogWnd, ClosingLeavesTheProgramRunningAndTheFrameOpensItAgain) {
  for (const dialog_case& c : dialog_cases()) {
    SCOPED_TRACE(c.name);
    testing::GuiBench bench;
    auto dialog = c.make(bench);
    WindowId first = dialog.create();
    bench.windows().show(first, engine::host::ShowState::normal);
    bench.windows().click_close(first);
    // The checks on the closed window come after the queue has run, since a close may be finished
    // by posted messages.
    bench.pump();
    EXPECT_FALSE(dialog.exists());
    EXPECT_FALSE(bench.windows().exists(first));
    EXPECT_FALSE(bench.loop().quit_requested());

    WindowId again = dialog.create();
    ASSERT_TRUE(dialog.exists());
    // A different id shows that a new window was made, not the old one shown again.
    EXPECT_NE(again, first);
    EXPECT_TRUE(bench.page(again).root().is_valid());
  }
}

TEST(DialogWnd, PagesLoadForHighContrastWhenTheThemeAsksForIt) {
  testing::GuiBench bench;
  dialog_wnd<settings_view> settings(bench.windows());
  // The variable is set only around create, because the page picks its media type while loading;
  // removing it straight afterwards keeps it from later tests in the same process.
  setenv("GTK_THEME", "HighContrast", 1);
  WindowId window = settings.create(0, {});
  unsetenv("GTK_THEME");
  EXPECT_EQ(bench.page(window).media_type(), "contrast-screen");
}

// Records the behavior events one element hears, on their way down: the
// behavior that takes one is the last to hear it.
class event_probe : public engine::events::EventHandler {
 public:
  explicit event_probe(unsigned code) : EventHandler(engine::events::kBehaviorGroup), code_(code) {}
  bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
    // Counting only the way down keeps one event from being recorded again as it bubbles;
    // returning false lets it travel on to the behavior under test.
    if (!event.sinking() || event.cmd != code_) return false;
    reasons.push_back(event.reason);
    return false;
  }
  // Raw values: for EV_SET_COMPOSE_TEXT each one is the address of the sender's string, readable
  // only while that string lives.
  std::vector<std::uintptr_t> reasons;

 private:
  unsigned code_;
};

TEST(SendView, ComposeFocusesTheTextAndAForwardedTextGoesToTheComposer) {
  testing::GuiBench bench;
  dialog_wnd<send_view> compose(bench.windows());
  WindowId window = compose.create(0, {});
  event_probe probe(EV_SET_COMPOSE_TEXT);
  auto panel = bench.find(window, "#message-input-panel");
  bench.page(window).attach_handler(panel, &probe, engine::events::kBehaviorGroup);

  std::u16string text = u"转发的短信";
  // Sent, not posted: the message carries the address of a local string, and the probe is checked
  // without pumping.
  bench.loop().send({window, WM_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), 0});
  ASSERT_EQ(probe.reasons.size(), 1u);
  EXPECT_EQ(*reinterpret_cast<const std::u16string*>(probe.reasons[0]), text);

  bench.loop().post({window, WM_COMPOSE, 1, 0});
  bench.pump();
  EXPECT_EQ(bench.page(window).focus(), bench.find(window, "#msg-txt"));
  // The probe is a local attached by address and is destroyed before the frame, so it has to be
  // detached first.
  bench.page(window).detach_handler(panel, &probe);
}

TEST(SettingsView, ThePhonePanelOnRequestAndEventThreeHundredOneCloses) {
  testing::GuiBench bench;
  dialog_wnd<settings_view> settings(bench.windows());
  WindowId window = settings.create(0, {});
  bench.loop().post({window, WM_SHOW_PHONE_SETTINGS, 0, 0});
  bench.pump();  // the shipped page has no phone panel: nothing happens

  // Adds the missing tab by hand, so that the same request now has an element to activate.
  bench.find(window, "#main").append_html(R"(<div panel="panel-phone"></div>)");
  event_probe probe(engine::controls::kActivateChild);
  auto tab = bench.find(window, "[panel=panel-phone]");
  ASSERT_TRUE(tab.is_valid());
  bench.page(window).attach_handler(tab, &probe, engine::events::kBehaviorGroup);
  bench.loop().post({window, WM_SHOW_PHONE_SETTINGS, 0, 0});
  bench.pump();
  EXPECT_EQ(probe.reasons.size(), 1u);
  // Detached while the window still exists, since the next event closes it.
  bench.page(window).detach_handler(tab, &probe);

  bench.page(window).post_event(bench.find(window, "#main"), EV_CLOSE_SETTINGS);
  bench.pump();
  EXPECT_FALSE(settings.exists());
}

TEST(ThreadView, ActivationGivesTheComposerTheFocus) {
  testing::GuiBench bench;
  dialog_wnd<thread_view> conversation(bench.windows());
  WindowId window = conversation.create(0, {});
  // No pump follows: the focus is expected to move during the activation itself.
  bench.windows().activate(window);
  EXPECT_EQ(bench.page(window).focus(), bench.find(window, "#message-input-panel > plaintext"));
}

TEST(ToastView, APopupOfItsOwnAboveTheOthersWithoutFrameOrTaskbarEntry) {
  testing::GuiBench bench;
  toast_view toast(bench.windows());
  WindowId window = toast.create_window();
  auto style = bench.windows().style(window);
  EXPECT_FALSE(style.decorated);
  EXPECT_FALSE(style.in_taskbar);
  EXPECT_TRUE(style.topmost);
  EXPECT_TRUE(style.transparent);
  EXPECT_EQ(bench.windows().owner(window), 0u);
  EXPECT_EQ(bench.windows().title(window), kToastWindowName);
  EXPECT_FALSE(bench.windows().is_visible(window));
  // The page is already loaded although the window has not been shown yet.
  EXPECT_TRUE(bench.find(window, "#toast-panel").is_valid());
}

}  // namespace
}  // namespace TeGui
