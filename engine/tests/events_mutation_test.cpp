// Handlers that change the page under a dispatch: deleting their own
// element, its ancestors or the whole page, replacing markup around the
// target, removing elements from timers, attach and detach. Nothing may
// touch freed memory (run the sanitizer build) and every per-element handler
// hears `detached` exactly once.
#include <gtest/gtest.h>

#include <functional>

#include "engine/css/selection.h"
#include "engine/events/behavior.h"
#include "engine/testing/test_page.h"

namespace engine::events {
namespace {

// What the next hostile handler does, set by each test.
std::function<bool(const dom::Element&, unsigned code)> act;
int live = 0;
int detached_twice = 0;

class Hostile : public ElementHandler {
 public:
  Hostile() : ElementHandler(kAllGroups) { ++live; }
  ~Hostile() override { --live; }
  void attached(const dom::Element& self) override { react(self, 1000); }
  void detached(const dom::Element& self) override {
    if (gone_) ++detached_twice;
    gone_ = true;
    react(self, 1001);
    ElementHandler::detached(self);
  }
  bool on_mouse(const dom::Element& self, MouseEvent& e) override { return react(self, e.code()); }
  bool on_event(const dom::Element& self, BehaviorEvent& e) override { return react(self, e.code()); }
  bool on_timer(const dom::Element& self, unsigned id) override { return react(self, 2000 + id); }
  bool on_focus(const dom::Element& self, FocusEvent& e) override { return react(self, e.code()); }

 private:
  bool react(const dom::Element& self, unsigned code) { return act ? act(self, code) : false; }
  bool gone_ = false;
};

constexpr std::string_view kPage = R"(<html><head><style>
div, p, span, ul, li { behavior: hostile }
</style></head>
<body><div #outer><div #mid><p #inner><span #leaf>x</span></p><p #sib>y</p></div></div>
<ul #list><li #t>t</li></ul></body></html>)";

class Mutation : public ::testing::Test {
 protected:
  void SetUp() override {
    act = nullptr;
    live = 0;
    detached_twice = 0;
    ASSERT_TRUE(page_.load(kPage));
    ASSERT_EQ(live, 7);
  }
  void TearDown() override {
    act = nullptr;
    page_.load("<html></html>");
    EXPECT_EQ(live, 0) << "every handler heard detached";
    EXPECT_EQ(detached_twice, 0);
  }
  dom::Element find(const char* selector) { return page_.find(selector); }

  BehaviorRegistry registry_;
  InstanceBehavior<Hostile> hostile_{"hostile", registry_};
  InstanceBehavior<Hostile> other_{"other", registry_};
  testing::TestPage page_{registry_};
};

TEST_F(Mutation, HandlerDeletesItsOwnElementWhileSinking) {
  act = [](const dom::Element& self, unsigned code) {
    if (code < 1000 && self.attribute("id") == "mid") dom::Element(self).remove();
    return false;
  };
  page_.click(find("#leaf"));
  EXPECT_FALSE(find("#mid"));
  EXPECT_EQ(live, 3);
}

TEST_F(Mutation, HandlerDeletesTheTargetsAncestorsWhileBubbling) {
  act = [](const dom::Element& self, unsigned code) {
    if (code < 1000 && !(code & kSinkingFlag) && self.attribute("id") == "leaf")
      css::select_first(self.root(), "#outer").remove();
    return false;
  };
  page_.click(find("#leaf"));
  EXPECT_FALSE(find("#outer"));
  EXPECT_EQ(live, 2);
}

TEST_F(Mutation, HandlerReplacesTheMarkupAroundTheTarget) {
  act = [](const dom::Element& self, unsigned code) {
    if (code < 1000 && self.attribute("id") == "inner")
      css::select_first(self.root(), "#outer").set_inner_html("<p #fresh><span>z</span></p>");
    return false;
  };
  page_.click(find("#leaf"));
  EXPECT_TRUE(find("#fresh"));
  EXPECT_EQ(live, 5) << "outer, fresh, its span, list, li";
}

TEST_F(Mutation, HandlerLoadsAnotherPageDuringDispatch) {
  act = [this](const dom::Element& self, unsigned code) {
    if (code < 1000 && self.attribute("id") == "mid") page_.view().load_html(kPage);
    return false;
  };
  dom::Element old_leaf = find("#leaf");
  page_.click(old_leaf);
  EXPECT_FALSE(old_leaf);
  EXPECT_TRUE(find("#leaf"));
  EXPECT_EQ(live, 7);
}

TEST_F(Mutation, NestedSendDeletesTheOuterTarget) {
  act = [this](const dom::Element& self, unsigned code) {
    if (code == 300 && self.attribute("id") == "leaf") page_.view().send_event(self, 301);
    if (code == 301 && self.attribute("id") == "mid") dom::Element(self).remove();
    return false;
  };
  page_.view().send_event(find("#leaf"), 300);
  page_.view().post_event(find("#sib"), 300);
  page_.pump();
  EXPECT_FALSE(find("#leaf"));
}

TEST_F(Mutation, TimerAndDetachHandlersDeleteElements) {
  act = [this](const dom::Element& self, unsigned code) {
    std::string id = self.attribute("id");
    if (code == 2001) dom::Element(self).remove();
    // The paragraph takes its sibling with it.
    if (code == 1001 && id == "inner") css::select_first(page_.root(), "#sib").remove();
    return false;
  };
  page_.view().set_timer(find("#inner"), 1, 10);
  page_.view().set_timer(find("#leaf"), 1, 10);
  page_.advance(50);
  EXPECT_FALSE(find("#inner"));
  EXPECT_FALSE(find("#sib"));
  EXPECT_EQ(live, 4);
}

TEST_F(Mutation, AttachRemovesTheTemplateAndClearingRunsDetachHandlers) {
  // A list behavior takes its row template out of the page when it attaches.
  act = [](const dom::Element& self, unsigned code) {
    if (code == 1000 && self.tag() == "ul") css::select_first(self, "li").remove();
    return false;
  };
  page_.load(kPage);
  EXPECT_FALSE(find("#t"));
  // Clearing a subtree whose detach handlers delete their neighbours.
  act = [this](const dom::Element& self, unsigned code) {
    if (code == 1001 && self.attribute("id") == "leaf") css::select_first(page_.root(), "#sib").remove();
    return false;
  };
  find("#outer").set_inner_html("");
  page_.pump();
  EXPECT_EQ(live, 2);
}

// Handlers and timers that code gave to elements of a subtree taken out of
// the page still end when the subtree's content is replaced.
TEST_F(Mutation, ClearingADetachedSubtreeEndsItsHandlersAndTimers) {
  dom::Element mid = find("#mid");
  dom::Element leaf = find("#leaf");
  mid.detach();
  EXPECT_EQ(live, 3) << "style-bound behaviors leave with the subtree";
  page_.view().attach_handler(leaf, new Hostile(), kAllGroups);
  page_.view().set_timer(leaf, 1, 10);
  int ticks = 0;
  act = [&](const dom::Element&, unsigned code) {
    ticks += code == 2001;
    return false;
  };
  page_.advance(10);
  EXPECT_EQ(ticks, 1);
  mid.set_inner_html("<p>new</p>");
  EXPECT_EQ(live, 3);
  page_.advance(50);
  EXPECT_EQ(ticks, 1);
}

// Moving an element of the page into an element outside it takes it out of
// the page: its behaviors leave, and come back when it returns.
TEST_F(Mutation, MovingOutOfThePageDetachesBehaviors) {
  dom::Element holder = page_.view().document()->create_element("div");
  holder.append(find("#sib"));
  EXPECT_EQ(live, 6);
  EXPECT_FALSE(find("#sib"));
  find("#outer").append(holder);
  page_.pump();
  EXPECT_EQ(live, 8) << "the holder and the moved paragraph";
}

// Two behaviors that swap each other out from `attached`, each reading style
// at once: restyles nest inside the update that attaches them. They must
// stop, as the update rounds do, not run the stack out.
TEST_F(Mutation, BehaviorsThatRestyleFromAttachStop) {
  int attaches = 0;
  act = [&](const dom::Element& self, unsigned code) {
    if (code != 1000 || self.attribute("id") != "flip") return false;
    ++attaches;
    dom::Element element = self;
    element.set_attribute("class", self.attribute("class") == "toggle" ? "toggle x" : "toggle");
    css::style_of(element);
    return false;
  };
  ASSERT_TRUE(page_.load(R"(<html><head><style>
.toggle { behavior: hostile } .toggle.x { behavior: other }
</style></head><body><p #flip .toggle></p></body></html>)"));
  page_.pump();
  EXPECT_GT(attaches, 1);
  EXPECT_LT(attaches, 1000);
  EXPECT_LE(live, 1);
}

}  // namespace
}  // namespace engine::events
