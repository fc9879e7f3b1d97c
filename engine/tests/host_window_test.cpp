/*
 * Checks a headless window host from the outside: the messages its window procedures hear, and
 * what the host, the pages and the loop report afterwards. The fixture joins the host to a message
 * loop on a virtual clock, so posts are delivered by pump() and timers fire on advance(), with no
 * real waiting. Tests of messages open windows, empty the shared log to drop the setup, act, then
 * compare the whole log, so an extra, missing or reordered message fails. The others ask the host
 * for rectangles, pages or popup places directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/layout/page_layout.h"
#include "engine/loop/headless_loop.h"
#include "engine/page/page_view.h"

namespace engine::host {
namespace {

// The loop's user messages start at 1024, so this is 1027, the number the expected "msg 1027"
// entries carry.
constexpr unsigned kAppMessage = loop::kUserMessage + 3;

// Windows whose procedures write what they hear into one shared log.
class HostFixture : public ::testing::Test {
 protected:
  // Members are built in the order they are declared below, so clock_ exists before loop_ takes
  // it, and loop_ and resources_ before host_ does.
  HostFixture() : loop_(clock_), host_(loop_, resources_) {}

  // Asks for a 200x100 window at 10,10 and returns its id, or 0 when the host refuses, as it does
  // for a destroyed owner. The window stays hidden until a test shows it. The procedure holds its
  // own copy of the name because it runs long after this call returns.
  WindowId open(const std::string& name, WindowId owner = 0, layout::Size min = {},
                bool keep_on_close = false) {
    WindowParams params;
    params.owner = owner;
    params.title = name;
    params.rect = {10, 10, 200, 100};
    params.min_track = min;
    return host_.create(params, [this, name, keep_on_close](const loop::Message& m) -> std::intptr_t {
      log_.push_back(name + ":" + describe(m));
      // The close is logged before the window hides itself, so a refused close of a visible window
      // reads "close", then "show 0".
      if (m.message == loop::kCloseMessage && keep_on_close) {
        host_.show(m.window, ShowState::hidden);
        return kKeepWindow;
      }
      // Zero leaves the message to the default handling, which for a close destroys the window.
      return 0;
    });
  }

  static std::string describe(const loop::Message& m) {
    switch (m.message) {
      case kCreateMessage:
        return "create";
      case kDestroyMessage:
        return "destroy";
      case kSizeMessage:
        // The width sits in the low 16 bits and the height above them: 200x100 arrives as 100 *
        // 65536 + 200 = 6553800.
        return "size " + std::to_string(m.lparam & 0xffff) + "x" + std::to_string(m.lparam >> 16);
      case kShowMessage:
        return "show " + std::to_string(m.wparam);
      case kActivateMessage:
        return "activate " + std::to_string(m.wparam);
      case loop::kCloseMessage:
        return "close";
      case loop::kTimerMessage:
        return "timer " + std::to_string(m.wparam);
      default:
        return "msg " + std::to_string(m.message) + " " + std::to_string(m.wparam);
    }
  }

  // Hands over the log and leaves it empty, so a comparison sees just what was heard since the
  // previous call. Called for that effect alone, it discards the setup messages.
  std::vector<std::string> take_log() { return std::exchange(log_, {}); }

  loop::VirtualClock clock_;
  loop::HeadlessLoop loop_;
  dom::Resources resources_;
  std::vector<std::string> log_;  // outlives the host, whose windows still write while it goes
  HeadlessWindowHost host_;
};

TEST_F(HostFixture, CreationSendsCreateThenTheClientSize) {
  WindowId w = open("main");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"main:create", "main:size 200x100"}));
  EXPECT_EQ(host_.show_state(w), ShowState::hidden);
  // The page has its viewport while the window is still hidden, so it can be laid out before the
  // first show.
  EXPECT_EQ(host_.page(w)->layout().viewport(), (layout::Size{200, 100}));
}

// A page asks for a box over its own window: the host finds the window by its page.
TEST_F(HostFixture, APageLeadsToItsWindow) {
  WindowId main = open("main");
  WindowId other = open("other");
  EXPECT_EQ(host_.window_of(host_.page(main)), main);
  EXPECT_EQ(host_.window_of(host_.page(other)), other);
  EXPECT_EQ(host_.window_of(nullptr), 0u);
  // Taken before the destroy, since page() returns null for the window afterwards.
  const page::PageView* gone = host_.page(other);
  host_.destroy(other);
  EXPECT_EQ(host_.window_of(gone), 0u);
}

TEST_F(HostFixture, DestroyingAnOwnerDestroysItsOwnedWindowsFirstNewestFirst) {
  WindowId main = open("main");
  WindowId a = open("a", main);
  WindowId b = open("b", main);
  WindowId child_of_a = open("a1", a);
  take_log();
  host_.destroy(main);
  // Each window goes only after those it owns: b is newer than a and goes first, then a1 before
  // its owner a. Sorting all of them by age alone would put a1 ahead of b.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"b:destroy", "a1:destroy", "a:destroy", "main:destroy"}));
  for (WindowId w : {main, a, b, child_of_a}) {
    EXPECT_FALSE(host_.exists(w));
    EXPECT_FALSE(loop_.window_exists(w));
    EXPECT_EQ(host_.page(w), nullptr);
  }
  EXPECT_EQ(open("orphan", main), 0u) << "a gone owner cannot own a new window";
}

TEST_F(HostFixture, CloseIsAMessageTheWindowMayRefuse) {
  WindowId frame = open("frame", 0, {}, /*keep_on_close=*/true);
  WindowId dialog = open("dialog", frame);
  host_.show(frame, ShowState::normal);
  host_.show(dialog, ShowState::normal);
  take_log();

  host_.click_close(frame);
  EXPECT_TRUE(host_.exists(frame));
  EXPECT_EQ(host_.show_state(frame), ShowState::hidden);
  EXPECT_TRUE(host_.exists(dialog));

  host_.click_close(dialog);
  EXPECT_FALSE(host_.exists(dialog));
  EXPECT_EQ(take_log(),
            (std::vector<std::string>{"frame:close", "frame:show 0", "dialog:close", "dialog:destroy"}));

  // A page's button posts the close instead: the same default handling.
  WindowId compose = open("compose");
  take_log();
  // Both closes wait in the queue until pump() and are then handled in the order they were posted.
  loop_.post({compose, loop::kCloseMessage, 0, 0});
  loop_.post({frame, loop::kCloseMessage, 0, 0});
  loop_.pump();
  EXPECT_FALSE(host_.exists(compose));
  EXPECT_TRUE(host_.exists(frame));
  // The frame is hidden already, so hiding it again sends no show message and its entry ends at
  // the close.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"compose:close", "compose:destroy", "frame:close"}));
}

TEST_F(HostFixture, PostsToADestroyedWindowAreDroppedAndItsTimersDie) {
  WindowId keep = open("keep");
  WindowId gone = open("gone");
  loop_.set_timer(keep, 7, 100);
  // Both windows use timer id 7, so the test also shows that timers are kept per window:
  // destroying one leaves the other's running.
  loop_.set_timer(gone, 7, 100);
  loop_.post({gone, kAppMessage, 1, 0});
  loop_.post({keep, kAppMessage, 2, 0});
  take_log();
  host_.destroy(gone);
  loop_.pump();
  loop_.advance(loop::Millis{250});
  // With a period of 100, advancing by 250 fires the surviving timer at 100 and 200; the next
  // would come at 300.
  EXPECT_EQ(take_log(),
            (std::vector<std::string>{"gone:destroy", "keep:msg 1027 2", "keep:timer 7", "keep:timer 7"}));
}

TEST_F(HostFixture, MinimumTrackingSizeHoldsForCreationMovesAndDrags) {
  WindowId w = open("w", 0, {350, 475});
  EXPECT_EQ(host_.rect(w), (layout::Rect{10, 10, 350, 475}));
  struct Case {
    layout::Size asked;
    layout::Size got;
  };
  // Width and height are raised separately: asking for 400x300 against a minimum of 350x475 keeps
  // the 400 and lifts only the height to 475.
  for (const Case& c :
       {Case{{100, 100}, {350, 475}}, Case{{400, 300}, {400, 475}}, Case{{500, 600}, {500, 600}}}) {
    host_.resize(w, c.asked);
    EXPECT_EQ(host_.rect(w).width, c.got.width);
    EXPECT_EQ(host_.rect(w).height, c.got.height);
  }
  take_log();
  // The loop above leaves the window at 500x600, below the new minimum on both axes, so raising
  // the minimum must itself resize the window, with a single size message.
  host_.set_min_track_size(w, {550, 650});
  EXPECT_EQ(take_log(), (std::vector<std::string>{"w:size 550x650"}));
  EXPECT_EQ(host_.page(w)->layout().viewport(), (layout::Size{550, 650}));
}

TEST_F(HostFixture, ShowStatesActivationAndFlashing) {
  WindowId main = open("main");
  WindowId talk = open("talk", main);
  host_.show(main, ShowState::normal);
  EXPECT_EQ(host_.active_window(), main);
  take_log();

  host_.show(talk, ShowState::shown_no_activate);
  EXPECT_EQ(host_.active_window(), main) << "shown without activation keeps the active window";
  host_.flash(talk);
  host_.flash(main);
  EXPECT_EQ(host_.flash_count(talk), 1);
  EXPECT_EQ(host_.flash_count(main), 0) << "the window in front does not flash";

  host_.show(main, ShowState::minimized);
  // Activating a minimized window also restores it to normal.
  host_.activate(main);
  EXPECT_EQ(host_.show_state(main), ShowState::normal);
  host_.activate(talk);
  EXPECT_EQ(host_.active_window(), talk);
  // Losing the front is told before gaining it: main hears "activate 0" ahead of talk's "activate
  // 1". Minimizing main shows up only as a lost activation, with no show message.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"talk:show 1", "main:activate 0", "main:activate 1",
                                                  "main:activate 0", "talk:activate 1"}));
}

TEST_F(HostFixture, AWindowOpenedMinimisedOrWithoutActivationLeavesTheFocus) {
  WindowId main = open("main");
  host_.show(main, ShowState::normal);
  for (ShowState state : {ShowState::minimized, ShowState::shown_no_activate}) {
    WindowId other = open("other", main);
    // Drops the create and size messages, and from the second round on the destroy of the previous
    // window.
    take_log();
    host_.show(other, state);
    EXPECT_EQ(host_.active_window(), main);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"other:show 1"}));
    host_.destroy(other);
  }
}

// A popup that does not fit where it is asked to go inside its small window
// stands outside it, placed on the screen and kept inside the work area.
TEST_F(HostFixture, PopupsThatDoNotFitInTheWindowArePlacedOnTheScreen) {
  host_.set_work_area({0, 0, 1280, 760});
  WindowId w = open("card");
  host_.move(w, {600, 200, 300, 200});
  page::PageView& view = *host_.page(w);
  view.load_html(R"(<body><div #owner style="margin-left:250px;width:40px;height:20px"></div>
<popup #card style="width:200px;height:120px"></popup><popup #near style="width:60px;height:30px"></popup></body>)");
  auto find = [&](const char* id) { return css::select_first(view.root(), id); };
  // Layout is brought up to date first, so the answer reflects the latest show or move. The result
  // is empty for a popup that stays inside the page.
  auto shown_at = [&](const char* id) {
    view.layout().update();
    return view.popup_window_rect(find(id));
  };

  // Page coordinates plus the window's origin give the screen place: 600 - 250 = 350 and 200 + 10
  // = 210.
  view.show_popup_at(find("#card"), -250, 10);
  ASSERT_TRUE(shown_at("#card"));
  EXPECT_EQ(*shown_at("#card"), (page::Rect{350, 210, 200, 120})) << "beside the window, on the screen";
  EXPECT_EQ(view.popup_rect(find("#card")), (page::Rect{-250, 10, 200, 120})) << "the same place in the page";

  // The owner's bottom left corner is at 250,20 in the page, so at 850,220 on the screen. The list
  // would end at 450 in a window 300 wide, which is why it leaves the page.
  view.show_popup(find("#card"), find("#owner"), page::kBelowLeft);
  EXPECT_EQ(*shown_at("#card"), (page::Rect{850, 220, 200, 120})) << "past the window's right edge";
  // Now the popup would start at 1100 + 250 = 1350, so it is pulled back to 1280 - 200 = 1080.
  host_.move(w, {1100, 200, 300, 200});
  view.show_popup(find("#card"), find("#owner"), page::kBelowLeft);
  EXPECT_EQ(*shown_at("#card"), (page::Rect{1080, 220, 200, 120})) << "kept inside the work area";
  // Below the owner it would end at 680 + 120 = 800, past the work area's 760, so its bottom goes
  // to the owner's top: 660 - 120 = 540.
  host_.move(w, {1100, 660, 300, 200});
  view.show_popup(find("#card"), find("#owner"), page::kBelowLeft);
  EXPECT_EQ(*shown_at("#card"), (page::Rect{1080, 540, 200, 120})) << "above it when no room is left below";

  // At 250 this 60 wide popup would end at 310, just past the window's 300, yet a shift to the
  // left is enough to keep it in the page.
  view.show_popup(find("#near"), find("#owner"), page::kBelowLeft);
  EXPECT_FALSE(shown_at("#near")) << "a popup that fits stays in the page";
  page::Rect near = view.popup_rect(find("#near"));
  EXPECT_TRUE(near.x >= 0 && near.right() <= 300 && near.y == 20) << near.x << "," << near.y;
}

TEST_F(HostFixture, ModalDepthHoldsPostsToOtherWindowsUntilTheLastModalEnds) {
  WindowId main = open("main");
  WindowId dialog = open("dialog", main);
  take_log();
  loop_.enter_modal(dialog);
  // Entered twice on purpose: modal loops are counted, so the first leave_modal() below must not
  // release main's message.
  loop_.enter_modal(dialog);
  loop_.post({main, kAppMessage, 1, 0});
  loop_.post({dialog, kAppMessage, 2, 0});
  loop_.pump();
  EXPECT_EQ(take_log(), (std::vector<std::string>{"dialog:msg 1027 2"}));
  loop_.leave_modal();
  loop_.pump();
  // One modal is still open, so main's post stays queued; it is held back, not dropped, and
  // arrives after the second leave.
  EXPECT_TRUE(take_log().empty());
  loop_.leave_modal();
  loop_.pump();
  EXPECT_EQ(take_log(), (std::vector<std::string>{"main:msg 1027 1"}));
}

TEST_F(HostFixture, APageLivesWithItsWindow) {
  WindowId w = open("w");
  ASSERT_TRUE(host_.page(w)->load_html("<body><p #x>hello</p></body>"));
  auto box = host_.page(w)->layout().box(host_.page(w)->root());
  ASSERT_TRUE(box.has_value());
  // The root takes the full width of the 200 wide window.
  EXPECT_EQ(box->width, 200);
  host_.destroy(w);
  EXPECT_EQ(host_.page(w), nullptr);
}

// A window given a registry of its own binds from it, not from the host's.
TEST_F(HostFixture, AWindowMayBindFromARegistryOfItsOwn) {
  struct Probe : events::Behavior {
    // Both probes register under the same name, so only the registry a page looks in decides which
    // one the style binds. The tag tells them apart in the log.
    Probe(events::BehaviorRegistry& registry, std::string tag, std::vector<std::string>& log)
        : Behavior("probe", events::kBehaviorGroup, registry), tag(std::move(tag)), log(log) {}
    void attached(const dom::Element&) override { log.push_back(tag); }
    std::string tag;
    std::vector<std::string>& log;
  };
  // Declared ahead of the probes, which keep a reference to it.
  std::vector<std::string> bound;
  events::BehaviorRegistry own;
  Probe in_host(events::BehaviorRegistry::global(), "host", bound);
  Probe in_own(own, "own", bound);
  const std::string page = "<head><style>p { behavior: probe; }</style></head><body><p/></body>";

  WindowParams params;
  params.registry = &own;
  WindowId mine = host_.create(params);
  ASSERT_TRUE(host_.page(mine)->load_html(page));
  WindowId plain = host_.create({});
  ASSERT_TRUE(host_.page(plain)->load_html(page));
  EXPECT_EQ(bound, (std::vector<std::string>{"own", "host"}));
  // The fixture's host outlives this function while the registry and probes are locals, so the
  // windows bound to them must go first.
  host_.destroy(mine);
  host_.destroy(plain);
}

}  // namespace
}  // namespace engine::host
