// What an update does and when: reading style runs no behavior code,
// handlers that throw leave the page working, every element's handlers end
// with the page, behaviors detach what they bound, change notices say what
// changed and what it needs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/events/behavior.h"
#include "engine/testing/test_page.h"
#include "recorder.h"

namespace engine::page {
namespace {

using testing::Journal;
using testing::Recorder;

// Changes a small test page step by step and reads from a text journal which handler calls each
// step caused. LoggedBehavior makes a Logged handler for an element whose style names "logged",
// and these handlers write to one journal shared by the whole file. Taking the journal returns its
// entries and empties it, so a check covers just the steps since the previous take. Attribute
// changes reach the handlers when the page is pumped, not when they are made.
class Logged : public events::ElementHandler {
 public:
  explicit Logged(Journal& journal) : journal_(journal) {}
  void attached(const dom::Element& self) override { journal_.add("attach " + self.attribute("id")); }
  void detached(const dom::Element& self) override {
    journal_.add("detach " + self.attribute("id"));
    ElementHandler::detached(self);
  }
  bool on_event(const dom::Element& self, events::BehaviorEvent& e) override {
    journal_.add("event " + std::to_string(e.cmd) + " " + self.attribute("id"));
    return false;
  }

 private:
  Journal& journal_;
};

Journal journal;

class LoggedBehavior : public events::Behavior {
 public:
  explicit LoggedBehavior(events::BehaviorRegistry& registry) : Behavior("logged", 0, registry) {}
  EventHandler* create(const dom::Element&) override { return new Logged(journal); }
};

class PageUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.take();
    ASSERT_TRUE(page_.load(R"(<html><head><style>
.on { behavior: logged } .gone { display: none } .red { color: red } .wide { width: 10px }
</style></head><body><p #a>a</p><p #b .on>b</p></body></html>)"));
    // Class "on" binds #b during the load, so an "attach b" entry is dropped here and tests begin
    // with an empty journal.
    journal.take();
  }
  // Members are destroyed in reverse order: the page goes first, then the behavior, then the
  // registry both were built on. Moving the registry down would leave them with a reference to an
  // object not yet built.
  events::BehaviorRegistry registry_;
  LoggedBehavior logged_{registry_};
  testing::TestPage page_{registry_};
};

TEST_F(PageUpdate, ReadingStyleRunsNoBehaviorCode) {
  dom::Element a = page_.find("#a"), b = page_.find("#b");
  a.set_attribute("class", "on");
  b.set_attribute("class", "gone");
  // The style already shows the new class, though the handler is bound only by the pump below.
  EXPECT_EQ(css::style_of(a)->behaviors(), std::vector<std::string>{"logged"});
  EXPECT_FALSE(css::is_visible(b));
  EXPECT_EQ(journal.take(), "") << "a getter attached, detached or broadcast";
  page_.pump();
  EXPECT_EQ(journal.take(), "attach a, detach b");
}

TEST_F(PageUpdate, StyleReadBeforeARestyleStaysValid) {
  dom::Element a = page_.find("#a");
  auto before = css::style_of(a);
  a.set_attribute("class", "red");
  page_.view().update();
  a.remove();
  page_.load("<html></html>");
  EXPECT_EQ(before->get("color"), std::nullopt) << "the old style is still there to read";
}

TEST_F(PageUpdate, AHandlerThatThrowsLeavesUpdatesWorking) {
  Recorder thrower("T", journal);
  thrower.event_reply = [](const dom::Element&, events::BehaviorEvent&) -> bool {
    throw std::runtime_error("handler failed");
  };
  dom::Element a = page_.find("#a");
  page_.view().attach_handler(a, &thrower, events::kBehaviorGroup);
  EXPECT_THROW(page_.view().send_event(a, 300), std::runtime_error);
  // The recorder lives on the stack, so it must be detached before the test returns and while the
  // page still exists.
  page_.view().detach_handler(a, &thrower);
  journal.take();
  a.set_attribute("class", "on");
  page_.pump();
  EXPECT_EQ(journal.take(), "attach a") << "posted updates still run";
}

TEST_F(PageUpdate, HandlersOfElementsOutOfThePageHearDetachedOnUnload) {
  dom::Element spare = page_.view().document()->create_element("span");
  spare.set_attribute("id", "spare");
  dom::Element a = page_.find("#a");
  a.detach();
  page_.view().attach_handler(spare, new Logged(journal), events::kAllGroups);
  page_.view().attach_handler(a, new Logged(journal), events::kAllGroups);
  EXPECT_EQ(journal.take(), "attach spare, attach a");
  page_.load("<html></html>");
  std::string detached = journal.take();
  // The element in the page comes first; the two outside it may follow in either order.
  EXPECT_TRUE(detached == "detach b, detach spare, detach a" ||
              detached == "detach b, detach a, detach spare")
      << detached;
}

TEST(BehaviorLifetime, DestroyedBehaviorDetachesWhatItBound) {
  journal.take();
  events::BehaviorRegistry registry;
  testing::TestPage page{registry};
  // Held by pointer so that the test can destroy it while the page lives on. It must exist before
  // the load for the style's "logged" to find it.
  auto behavior = std::make_unique<LoggedBehavior>(registry);
  ASSERT_TRUE(page.load(R"(<html><head><style>p { behavior: logged }</style></head>
<body><p #x>x</p></body></html>)"));
  EXPECT_EQ(journal.take(), "attach x");
  behavior.reset();
  EXPECT_EQ(journal.take(), "detach x");
  page.view().send_event(page.find("#x"), 300);
  EXPECT_EQ(journal.take(), "");
}

TEST_F(PageUpdate, NoticesSayWhatChangedAndWhatItNeeds) {
  std::vector<std::string> seen;
  page_.view().add_change_listener([&](const ChangeNotice& n) {
    // Indexed by the numeric value of the impact, so the order must follow that enumeration.
    static const char* kImpact[] = {"none", "repaint", "relayout"};
    seen.push_back(n.element.attribute("id") + " " + std::to_string(n.what) + " " +
                   kImpact[static_cast<int>(n.impact)]);
  });
  dom::Element a = page_.find("#a"), b = page_.find("#b");
  a.set_attribute("class", "red");
  b.set_attribute("title", "t");
  page_.pump();
  // Red changes only the colour, so a repaint is enough; a title changes nothing drawn. Below, the
  // class change again reports 17, but the new width raises its impact to relayout.
  EXPECT_EQ(seen, (std::vector<std::string>{"a 17 repaint", "b 1 none"}));
  seen.clear();
  a.set_attribute("class", "wide");
  b.set_text("new text");
  page_.pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"a 17 relayout", "b 12 relayout"}));
}

TEST_F(PageUpdate, MethodCallsCarryATypedValue) {
  class Valued : public events::EventHandler {
    bool on_method_call(const dom::Element&, events::MethodCall& call) override {
      // The doubled number is turned into a string before the assignment replaces the integer that
      // n points to: 21 becomes "42". A value of another type is left as it was.
      if (auto* n = std::get_if<std::int64_t>(&call.value)) call.value = std::to_string(*n * 2);
      return true;
    }
  } valued;
  dom::Element a = page_.find("#a");
  page_.view().attach_handler(a, &valued, events::kMethodGroup);
  events::MethodCall call{1, "double", nullptr, std::int64_t{21}};
  EXPECT_TRUE(page_.view().call_method(a, call));
  EXPECT_EQ(std::get<std::string>(call.value), "42");
  page_.view().detach_handler(a, &valued);
}

}  // namespace
}  // namespace engine::page
