// The main frame: where it opens, hiding on close, the exit sequence and the
// exit on update asked for from another thread.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/frame_rect.h"
#include "base/window_messages.h"
#include "engine/css/selection.h"
#include "engine/events/key_codes.h"
#include "engine/host/headless_window_host.h"
#include "testing/gui_bench.h"
#include "views/about_dialog.h"

namespace TeGui {
namespace {

TEST(FrameRect, StoredWhenTouchingTheWorkAreaElseTheRightColumn) {
  // Here a rect is left, top, right, bottom, unlike the engine's Rect, which has width and height.
  const rect work{0, 40, 1920, 1080};  // 1040 high, below a top panel
  struct Case {
    const char* what;
    std::optional<rect> stored;
    rect area;
    rect expected;
  };
  // A stored rectangle counts even if it only shares an edge: left 1920 meets the right edge and
  // is kept, 1921 misses it and is dropped. The default is 350 wide and up to 700 high, with its
  // top at half of the bottom edge less the height: (1080 - 700) / 2 = 190. The gap of 50 on the
  // right is there at height 700 but not at 600.
  const std::vector<Case> cases = {
      {"none stored", std::nullopt, work, {1520, 190, 1870, 890}},
      {"inside", rect{100, 100, 450, 800}, work, {100, 100, 450, 800}},
      {"touching the right edge", rect{1920, 100, 2270, 800}, work, {1920, 100, 2270, 800}},
      {"touching the top edge", rect{100, -660, 450, 40}, work, {100, -660, 450, 40}},
      {"beyond the right edge", rect{1921, 100, 2271, 800}, work, {1520, 190, 1870, 890}},
      {"above the work area", rect{100, -700, 450, 39}, work, {1520, 190, 1870, 890}},
      {"work area 600 high", std::nullopt, rect{0, 0, 1024, 600}, {674, 0, 1024, 600}},
      {"work area 700 high", std::nullopt, rect{0, 0, 1024, 700}, {624, 0, 974, 700}},
      {"top offset not added", std::nullopt, rect{0, 100, 800, 700}, {450, 50, 800, 650}},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_rect(c.stored, c.area), c.expected) << c.what;
}

// Drives a real main_frame on the headless host. Its callbacks write into events and tray_actions,
// so a test can check both what happened and in which order.
class MainFrame : public ::testing::Test {
 protected:
  MainFrame() {
    frame.create({1520, 190, 1870, 890});
    frame.show();
    // Connected after the frame is created and shown, so events starts empty of anything the
    // opening might raise. The slot runs on whichever thread raises the signal.
    conn = bench.signals().lifecycle_changed.connect(
        [this](int action, boost::any) { events.push_back("lifecycle " + std::to_string(action)); });
  }
  // Goes through the message loop as a menu command would, and the pump has handled it by the time
  // this returns.
  void command(unsigned id) {
    bench.loop().post({frame.window(), WM_COMMAND, id, 0});
    bench.pump();
  }
  engine::host::ShowState shown() const { return windows.show_state(frame.window()); }

  // Members are destroyed in reverse order: the bench has to outlive the frame, and the recorders
  // have to outlive the callbacks that write to them.
  testing::GuiBench bench;
  engine::host::HeadlessWindowHost& windows = bench.windows();
  std::vector<std::string> events;
  // The fixture is built on the thread that pumps the loop, so this is the GUI thread that
  // callbacks are compared with.
  const std::thread::id gui_thread = std::this_thread::get_id();
  // Atomic because a callback on the wrong thread, the very case it counts, would write it from a
  // worker.
  std::atomic<int> tray_off_gui_thread{0};
  std::vector<int> tray_actions;
  // The frame gets a callback that reads this flag, not a copy of it, so a test can change the
  // answer while the frame is running.
  bool tray_shown = true;  // a notification area shows the icon
  main_frame frame{windows,
                   bench.dispatch(),
                   {[this] { events.push_back("close conversations"); },
                    [this](int action, const boost::any&) {
                      if (std::this_thread::get_id() != gui_thread) ++tray_off_gui_thread;
                      tray_actions.push_back(action);
                    },
                    [this] { events.push_back("tray closed"); },
                    {},
                    [this] { return tray_shown; }}};
  // Declared last and so disconnected first, before the events it writes to are gone.
  boost::signals2::scoped_connection conn;
};

using engine::host::ShowState;

TEST_F(MainFrame, OpensAtItsRectangleWithItsMinimumSize) {
  // The corners given to create become a size here: 1870 - 1520 = 350 wide and 890 - 190 = 700
  // high.
  EXPECT_EQ(windows.rect(frame.window()), (engine::layout::Rect{1520, 190, 350, 700}));
  EXPECT_EQ(windows.title(frame.window()), "Kilvo");
  // Both sides are asked for below the minimum, so each has to be raised separately.
  windows.resize(frame.window(), {200, 300});
  EXPECT_EQ(windows.rect(frame.window()).width, kFrameMinWidth);
  EXPECT_EQ(windows.rect(frame.window()).height, kFrameMinHeight);
}

TEST_F(MainFrame, CloseBoxHidesAndTheProgramKeepsRunning) {
  windows.click_close(frame.window());
  bench.pump();
  EXPECT_EQ(shown(), ShowState::hidden);
  command(ID_OPEN_MAIN);
  EXPECT_EQ(shown(), ShowState::normal);
  // Visible is not enough: the frame must also come to the front.
  EXPECT_EQ(windows.active_window(), frame.window());
  command(ID_HIDE_MAIN);
  EXPECT_EQ(shown(), ShowState::hidden);
  EXPECT_TRUE(windows.exists(frame.window()));
  EXPECT_FALSE(bench.loop().quit_requested());
  EXPECT_TRUE(events.empty());  // the tray stays

  bench.loop().post({frame.window(), WM_SHOW_FRAME, 0, 0});  // a second copy asked
  bench.pump();
  EXPECT_EQ(shown(), ShowState::normal);
  EXPECT_EQ(windows.active_window(), frame.window());
}

// With no notification area to bring a hidden frame back, the close box
// minimises it, and closing the minimised frame (from the taskbar) ends the
// program as the tray menu's exit does.
TEST_F(MainFrame, WithoutANotificationAreaTheCloseBoxMinimisesAndASecondCloseExits) {
  tray_shown = false;
  // The same click has two meanings, told apart by the frame's state: from normal it minimises,
  // from minimised it exits.
  windows.click_close(frame.window());
  bench.pump();
  EXPECT_EQ(shown(), ShowState::minimized);
  EXPECT_FALSE(bench.loop().quit_requested());
  command(ID_HIDE_MAIN);  // the same for the frame's own hide command
  EXPECT_EQ(shown(), ShowState::minimized);
  EXPECT_FALSE(bench.loop().quit_requested());

  windows.click_close(frame.window());
  bench.pump();
  // The order matters: conversations close first, listeners are told next, and the tray goes last.
  EXPECT_EQ(events, (std::vector<std::string>{"close conversations", "lifecycle 82", "tray closed"}));
  EXPECT_EQ(bench.loop().quit_code(), std::optional<int>(1));
}

TEST_F(MainFrame, AHiddenFrameComesBackMinimisedWhenTheNotificationAreaGoes) {
  windows.click_close(frame.window());
  bench.pump();
  ASSERT_EQ(shown(), ShowState::hidden);
  tray_shown = false;
  // The flag is changed before the message is posted, so the message's 0 and the callback's answer
  // agree.
  bench.loop().post({frame.window(), WM_TRAY_SHOWN, 0, 0});
  bench.pump();
  EXPECT_EQ(shown(), ShowState::minimized);

  // An area that comes back brings hiding back.
  tray_shown = true;
  // No WM_TRAY_SHOWN is posted this time. The changed flag alone makes the next close hide the
  // frame, so the frame asks again at each close.
  command(ID_OPEN_MAIN);
  windows.click_close(frame.window());
  bench.pump();
  EXPECT_EQ(shown(), ShowState::hidden);
  EXPECT_FALSE(bench.loop().quit_requested());
}

TEST_F(MainFrame, ExitWhileSignedOutEndsWithCodeOneAfterAnnouncing) {
  bool shown_when_announced = true;
  // Visibility is sampled inside the signal, because the window no longer exists once the exit has
  // finished.
  auto seen = bench.signals().lifecycle_changed.connect(
      [&](int, boost::any) { shown_when_announced = windows.is_visible(frame.window()); });
  command(ID_EXIT);
  EXPECT_FALSE(shown_when_announced);  // hidden first
  EXPECT_EQ(events, (std::vector<std::string>{"close conversations", "lifecycle 82", "tray closed"}));
  EXPECT_FALSE(windows.exists(frame.window()));
  EXPECT_EQ(bench.loop().quit_code(), std::optional<int>(1));
}

TEST_F(MainFrame, UpdateInstallingFromAWorkerExitsOnTheGuiThread) {
  std::thread worker(
      [this] { bench.signals().signal_lifecycle_changed(TeCore::Svc::UPDATE_INSTALLING, int{0}); });
  // Joining before any check means the worker's writes to events are complete and no longer race
  // with this thread.
  worker.join();
  // The signal has already been delivered on the worker, yet the exit is only queued; it runs in
  // the pump below.
  EXPECT_FALSE(bench.loop().quit_requested());  // nothing ran on the worker
  EXPECT_EQ(tray_off_gui_thread.load(), 0);
  bench.pump();
  // The first entry was recorded on the worker while the signal was being raised; the other three
  // come from the exit that the pump carried out.
  EXPECT_EQ(events,
            (std::vector<std::string>{"lifecycle 83", "close conversations", "lifecycle 82", "tray closed"}));
  EXPECT_EQ(bench.loop().quit_code(), std::optional<int>(1));
}

// The tray hears the session as the core raises it, on the GUI thread.
TEST_F(MainFrame, SessionSignalsFromWorkersReachTheTrayOnTheGuiThread) {
  std::thread worker([this] {
    bench.signals().signal_session_changed(TeCore::Svc::LOGIN_STATE_CHANGED,
                                           TeCore::Svc::session_manager::LOGGING_IN);
    bench.signals().signal_session_changed(TeCore::Svc::MOBILE_BIND_CHANGED,
                                           TeCore::Svc::session_manager::BIND_OFFLINE);
  });
  // Both signals are queued before the loop runs, so the tray must receive them in the order they
  // were raised.
  worker.join();
  bench.pump();
  EXPECT_EQ(tray_actions,
            (std::vector<int>{TeCore::Svc::LOGIN_STATE_CHANGED, TeCore::Svc::MOBILE_BIND_CHANGED}));
  EXPECT_EQ(tray_off_gui_thread.load(), 0);
}

TEST_F(MainFrame, SignOutKeepsTheFrameAsItIs) {
  command(ID_SIGN_OUT);
  // An exact match: sign-out closes the conversations but raises no lifecycle signal and leaves
  // the tray alone.
  EXPECT_EQ(events, (std::vector<std::string>{"close conversations"}));
  EXPECT_EQ(shown(), ShowState::normal);
  EXPECT_FALSE(bench.loop().quit_requested());
}

TEST(AboutDialog, ShowsTheVersionUntilOkOrTheCloseBoxEndsIt) {
  testing::GuiBench bench;
  engine::host::HeadlessWindowHost& windows = bench.windows();
  engine::loop::WindowId owner = windows.create({});
  // One object is opened four times in this test, twice for keys and twice for the button and
  // close box, so closing must leave it fit to open again.
  about_dialog about(windows);
  // Enter and Escape end it as its button does.
  for (unsigned key : {engine::events::kVkEnter, engine::events::kVkEscape}) {
    about.open(owner);
    bench.pump();
    ASSERT_TRUE(about.is_open());
    // Both halves of the key press are sent, so the test holds whether the dialog acts on the
    // press or on the release.
    about.view()->key(engine::events::kKeyDown, key);
    about.view()->key(engine::events::kKeyUp, key);
    bench.pump();
    EXPECT_FALSE(about.is_open()) << "key " << key;
  }
  for (bool by_close_box : {false, true}) {
    about.open(owner);
    bench.pump();
    ASSERT_TRUE(about.is_open());
    EXPECT_EQ(windows.owner(about.window()), owner);
    EXPECT_TRUE(bench.windows().style(about.window()).dialog);
    auto root = about.view()->root();
    EXPECT_EQ(engine::css::select_first(root, "#version").text(), "1.1.9");
    if (by_close_box)
      windows.click_close(about.window());
    else
      about.view()->send_event(engine::css::select_first(root, "button[name=OK]"),
                               engine::events::kButtonClick);
    bench.pump();
    EXPECT_FALSE(about.is_open()) << by_close_box;
    // Ending the dialog must neither take its owner along nor stop the message loop.
    EXPECT_TRUE(windows.exists(owner));
    EXPECT_FALSE(bench.loop().quit_requested());
  }
}

}  // namespace
}  // namespace TeGui
