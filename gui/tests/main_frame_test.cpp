// The main frame: where it opens, hiding on close, the exit sequence and the
// exit on update asked for from another thread.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/frame_rect.h"
#include "app/window_messages.h"
#include "engine/css/selection.h"
#include "testing/gui_bench.h"
#include "views/about_dialog.h"

namespace TeGui {
namespace {

TEST(FrameRect, StoredWhenTouchingTheWorkAreaElseTheRightColumn) {
  const rect work{0, 40, 1920, 1080};  // 1040 high, below a top panel
  struct Case {
    const char* what;
    std::optional<rect> stored;
    rect area;
    rect expected;
  };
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

class recording_surface : public frame_surface {
 public:
  void show_normal() override { log.push_back("show"); }
  void hide() override { log.push_back("hide"); }
  void bring_to_front() override { log.push_back("front"); }
  std::vector<std::string> log;
};

class MainFrame : public ::testing::Test {
 protected:
  MainFrame() {
    frame.create();
    conn = bench.signals().lifecycle_changed.connect(
        [this](int action, boost::any) { events.push_back("lifecycle " + std::to_string(action)); });
  }
  void command(unsigned id) {
    bench.loop().post({frame.window(), WM_COMMAND, id, 0});
    bench.pump();
  }

  testing::GuiBench bench;
  recording_surface surface;
  std::vector<std::string> events;
  main_frame frame{bench.loop(),
                   bench.dispatch(),
                   bench.signals(),
                   bench.sessions(),
                   surface,
                   {[this] { events.push_back("close conversations"); },
                    {},
                    [this] { events.push_back("tray closed"); },
                    {}}};
  boost::signals2::scoped_connection conn;
};

TEST_F(MainFrame, CloseHidesAndTheProgramKeepsRunning) {
  bench.loop().post({frame.window(), WM_CLOSE, 0, 0});
  bench.pump();
  command(ID_HIDE_MAIN);
  EXPECT_EQ(surface.log, (std::vector<std::string>{"hide", "hide"}));
  EXPECT_TRUE(bench.loop().window_exists(frame.window()));
  EXPECT_FALSE(bench.loop().quit_requested());
  EXPECT_TRUE(events.empty());  // the tray stays

  command(ID_OPEN_MAIN);
  bench.loop().post({frame.window(), WM_SHOW_FRAME, 0, 0});
  bench.pump();
  EXPECT_EQ(surface.log, (std::vector<std::string>{"hide", "hide", "show", "front", "show", "front"}));
}

TEST_F(MainFrame, ExitWhileSignedOutEndsWithCodeOneAfterAnnouncing) {
  command(ID_EXIT);
  EXPECT_EQ(surface.log, (std::vector<std::string>{"hide"}));
  EXPECT_EQ(events, (std::vector<std::string>{"close conversations", "lifecycle 82", "tray closed"}));
  EXPECT_FALSE(bench.loop().window_exists(frame.window()));
  EXPECT_EQ(bench.loop().quit_code(), std::optional<int>(1));
}

TEST_F(MainFrame, UpdateInstallingFromAWorkerExitsOnTheGuiThread) {
  std::thread worker(
      [this] { bench.signals().signal_lifecycle_changed(TeCore::Svc::UPDATE_INSTALLING, int{0}); });
  worker.join();
  EXPECT_FALSE(bench.loop().quit_requested());  // nothing ran on the worker
  bench.pump();
  EXPECT_EQ(events,
            (std::vector<std::string>{"lifecycle 83", "close conversations", "lifecycle 82", "tray closed"}));
  EXPECT_EQ(bench.loop().quit_code(), std::optional<int>(1));
}

TEST_F(MainFrame, SignOutKeepsTheFrameAsItIs) {
  command(ID_SIGN_OUT);
  EXPECT_EQ(events, (std::vector<std::string>{"close conversations"}));
  EXPECT_TRUE(surface.log.empty());
  EXPECT_FALSE(bench.loop().quit_requested());
}

TEST(AboutDialog, ShowsTheVersionUntilOkEndsIt) {
  testing::GuiBench bench;
  about_dialog about(bench.loop(), bench.page().resources(), bench.registry());
  about.open();
  bench.pump();
  ASSERT_TRUE(about.is_open());
  EXPECT_EQ(bench.loop().modal_depth(), 1);
  auto root = about.view()->root();
  EXPECT_EQ(engine::css::select_first(root, "#version").text(), "1.1.9");
  about.view()->send_event(engine::css::select_first(root, "button[name=OK]"), engine::events::kButtonClick);
  bench.pump();
  EXPECT_FALSE(about.is_open());
  EXPECT_EQ(bench.loop().modal_depth(), 0);
}

}  // namespace
}  // namespace TeGui
