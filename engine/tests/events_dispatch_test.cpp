// Event routing: sinking then bubbling, the handled flag, nested and posted
// behavior events, the visibility broadcast, element timers, focus, keys,
// and handlers that go away during a dispatch.
#include <gtest/gtest.h>

#include <memory>

#include "engine/dom/states.h"
#include "engine/testing/test_page.h"
#include "recorder.h"

namespace engine::events {
namespace {

using testing::Journal;
using testing::Recorder;

constexpr std::string_view kPage = R"(<html><head><style>
.hidden { visibility: collapse }
</style></head>
<body #body><div #outer><p #inner>x</p><input #field></div><input #other></body></html>)";

class Dispatch : public ::testing::Test {
 protected:
  // Handlers are attached from the window inwards, one recorder for each level of the route. The
  // final take drops their "attached" entries, so each test starts with an empty journal.
  void SetUp() override {
    ASSERT_TRUE(page_.load(kPage));
    body_ = page_.find("#body");
    outer_ = page_.find("#outer");
    inner_ = page_.find("#inner");
    view().attach_window_handler(&window_, kAllGroups);
    view().attach_handler(body_, &body_handler_, kAllGroups);
    view().attach_handler(outer_, &outer_handler_, kAllGroups);
    view().attach_handler(inner_, &inner_handler_, kAllGroups);
    journal_.take();
  }
  page::PageView& view() { return page_.view(); }

  Journal journal_;
  Recorder window_{"W", journal_}, body_handler_{"B", journal_}, outer_handler_{"O", journal_},
      inner_handler_{"I", journal_};
  testing::TestPage page_;  // last: it detaches the recorders while they still exist
  dom::Element body_, outer_, inner_;
};

TEST_F(Dispatch, SinksThenBubbles) {
  // In the journal, v marks the sinking pass and ^ the bubbling pass, followed by the event code;
  // kMouseDown is 4.
  view().mouse(kMouseDown, inner_);
  EXPECT_EQ(journal_.take(), "Wv4, Bv4, Ov4, Iv4, I^4, O^4, B^4, W^4");
}

TEST_F(Dispatch, DoubleClickSequence) {
  page_.double_click(inner_);
  std::string log = journal_.take(), seen;
  // Only the target's bubbling entries are kept. Three characters hold "I^" and one digit, so this
  // works only for codes below 10.
  for (std::size_t at = log.find("I^"); at != std::string::npos; at = log.find("I^", at + 1))
    seen += log.substr(at, 3);
  EXPECT_EQ(seen, "I^2I^4I^3I^5I^3") << "move, down, up, then the double click and its up";
}

TEST_F(Dispatch, HandledFlagKeepsTravelling) {
  // The reply is true on the sinking pass alone, yet the flag stays set for the rest of the route.
  // The outer handler itself still logs 4; from the inner one on, the code is 65536 + 4 = 65540.
  outer_handler_.mouse_reply = [](const dom::Element&, MouseEvent& e) { return e.sinking(); };
  bool bare_down_seen = false;
  body_handler_.mouse_reply = [&](const dom::Element&, MouseEvent& e) {
    bare_down_seen |= !e.sinking() && e.code() == kMouseDown;
    return false;
  };
  EXPECT_TRUE(view().mouse(kMouseDown, inner_));
  EXPECT_EQ(journal_.take(), "Wv4, Bv4, Ov4, Iv65540, I^65540, O^65540, B^65540, W^65540");
  EXPECT_FALSE(bare_down_seen) << "a taken press is never exactly 4";
  // Without the reply the same press arrives as a plain 4, which shows that the probe in the body
  // handler can fire at all.
  outer_handler_.mouse_reply = nullptr;
  view().mouse(kMouseDown, inner_);
  EXPECT_TRUE(bare_down_seen);
}

// A behavior event ends at the handler that takes it, whichever pass it is
// in: the handlers above a control that took a click never hear it.
TEST_F(Dispatch, BehaviorEventsEndAtTheHandlerThatTakesThem) {
  // Taking the event only while bubbling lets it sink to the target first; the journal then ends
  // at O^0(7), with no entry from the body or window on the way back.
  outer_handler_.event_reply = [](const dom::Element&, BehaviorEvent& e) { return !e.sinking(); };
  bool body_saw = false;
  body_handler_.event_reply = [&](const dom::Element&, BehaviorEvent& e) {
    body_saw |= !e.sinking();
    return false;
  };
  EXPECT_TRUE(view().send_event(inner_, kButtonClick, 7));
  EXPECT_EQ(journal_.take(), "Wv0(7), Bv0(7), Ov0(7), Iv0(7), I^0(7), O^0(7)");
  EXPECT_FALSE(body_saw);
  outer_handler_.event_reply = [](const dom::Element&, BehaviorEvent& e) { return e.sinking(); };
  EXPECT_TRUE(view().send_event(inner_, kHyperlinkClick, 63));
  EXPECT_EQ(journal_.take(), "Wv128(63), Bv128(63), Ov128(63)") << "taken while sinking";
  // The route is built from the target, here the body, so the outer handler is not on it. Nobody
  // takes the event and the send returns false.
  EXPECT_FALSE(view().send_event(body_, 301));
  EXPECT_EQ(journal_.take(), "Wv301(0), Bv301(0), B^301(0), W^301(0)");
}

TEST_F(Dispatch, SendsNest) {
  int depth = 0;
  outer_handler_.event_reply = [&](const dom::Element&, BehaviorEvent& e) {
    // The depth check allows one nested send. It runs its full route before returning, which is
    // why all entries for 301 stand between O^300 and B^300.
    if (e.cmd == 300 && !e.sinking() && depth++ == 0) view().send_event(inner_, 301, 0, outer_);
    return false;
  };
  std::string payload = "text";
  inner_handler_.event_reply = [&](const dom::Element&, BehaviorEvent& e) {
    if (e.cmd == 300 && !e.sinking()) {
      EXPECT_EQ(*e.reason_as<std::string>(), "text");
    }
    if (e.cmd == 301 && !e.sinking()) {
      EXPECT_EQ(e.source, outer_);
    }
    return false;
  };
  // The reason carries the address of payload, which is sound because send_event finishes before
  // the string goes out of scope. The journal prints that address in decimal, so the expected text
  // is built from it.
  view().send_event(inner_, 300, reinterpret_cast<std::uintptr_t>(&payload));
  std::string reason = std::to_string(reinterpret_cast<std::uintptr_t>(&payload));
  EXPECT_EQ(journal_.take(),
            "Wv300(" + reason + "), Bv300(" + reason + "), Ov300(" + reason + "), Iv300(" + reason +
                "), I^300(" + reason + "), O^300(" + reason +
                "), Wv301(0), Bv301(0), Ov301(0), Iv301(0), I^301(0), O^301(0), B^301(0), W^301(0), B^300(" +
                reason + "), W^300(" + reason + ")");
}

TEST_F(Dispatch, PostedEventsWaitForTheLoopAndDropForGoneTargets) {
  // Both events are queued in order, but the removal of the first target comes before the pump:
  // 302 is dropped and only 303 travels.
  view().post_event(inner_, 302, 1);
  view().post_event(outer_, 303, 2);
  EXPECT_EQ(journal_.take(), "") << "nothing runs before the loop";
  inner_.remove();
  page_.pump();
  EXPECT_EQ(journal_.take(), "I detached, Wv303(2), Bv303(2), Ov303(2), O^303(2), B^303(2), W^303(2)");
}

TEST_F(Dispatch, VisibilityBroadcast) {
  Recorder seen("V", journal_, kBehaviorGroup);
  view().attach_handler(page_.find("#field"), &seen, kBehaviorGroup);
  // Drops the "V attached" entry, so that only the broadcast is compared.
  journal_.take();
  outer_.set_attribute("class", "hidden");
  page_.pump();
  EXPECT_EQ(journal_.take(), "O^17(0), I^17(0), V^17(0)") << "own handlers only, no bubbling";
  outer_.set_attribute("class", "");
  page_.pump();
  EXPECT_EQ(journal_.take(), "O^17(1), I^17(1), V^17(1)");
  // Two style changes before one pump give a single broadcast. display none counts as hidden just
  // as visibility collapse does, with reason 0 for hidden and 1 for shown.
  outer_.set_style_attribute("display", "none");
  outer_.set_style_attribute("color", "red");
  page_.pump();
  EXPECT_EQ(journal_.take(), "O^17(0), I^17(0), V^17(0)");
  // This recorder is a local and dies before the fixture's page, so it must be detached here.
  view().detach_handler(page_.find("#field"), &seen);
}

TEST_F(Dispatch, ElementTimersOnTheVirtualClock) {
  view().set_timer(inner_, 0, 100);
  view().set_timer(inner_, 7, 250);
  // Timer 0 is due at 100, 200, 300, 400 and 500, timer 7 at 250 and 500. Where both fall on 500,
  // timer 7 is heard first.
  page_.advance(500);
  EXPECT_EQ(
      journal_.take(),
      "I timer inner/0, I timer inner/0, I timer inner/7, I timer inner/0, I timer inner/0, I timer inner/7, "
      "I timer inner/0")
      << "own handlers only; ids 0 and 7 apart";
  view().set_timer(inner_, 0, 40);  // re-arming replaces the period
  view().set_timer(inner_, 7, 0);   // period 0 stops
  // With period 40, timer 0 fires at 40 and 80 within these 100 units; the next tick would be at
  // 120.
  page_.advance(100);
  EXPECT_EQ(journal_.take(), "I timer inner/0, I timer inner/0");
  dom::Element keep = inner_;
  inner_.remove();
  page_.advance(1000);
  EXPECT_EQ(journal_.take(), "I detached") << "timers die with their element";
}

TEST_F(Dispatch, HandlerDeletingItselfDuringDispatch) {
  // This one is on the heap because on_detached deletes it. After the send the pointer is dangling
  // and must not be used.
  auto* self_deleting = new Recorder("S", journal_, kBehaviorGroup);
  self_deleting->event_reply = [&](const dom::Element& self, BehaviorEvent&) {
    view().detach_handler(self, self_deleting);
    return false;
  };
  self_deleting->on_detached = [self_deleting](const dom::Element&) { delete self_deleting; };
  view().attach_handler(outer_, self_deleting, kBehaviorGroup);
  // The inner handler detaches the body's handler while sinking: it is not called again.
  inner_handler_.event_reply = [&](const dom::Element&, BehaviorEvent& e) {
    // The body handler has already logged its sinking entry by now, so only its B^300 is absent
    // from the route.
    if (e.sinking()) view().detach_handler(body_, &body_handler_);
    return false;
  };
  journal_.take();
  view().send_event(inner_, 300);
  EXPECT_EQ(journal_.take(),
            "Wv300(0), Bv300(0), Ov300(0), Sv300(0), S detached, Iv300(0), B detached, I^300(0), O^300(0), "
            "W^300(0)");
}

TEST_F(Dispatch, FocusKeysWheelAndMethods) {
  dom::Element field = page_.find("#field");
  dom::Element other = page_.find("#other");
  page_.click(field);
  EXPECT_TRUE(field.has_state(dom::kStateFocus));
  journal_.take();
  page_.click(other);
  std::string log = journal_.take();
  // A click logs mouse entries as well, so the focus entries are searched for instead of comparing
  // the whole text.
  EXPECT_NE(log.find("W lost field other=other by mouse"), std::string::npos) << log;
  EXPECT_NE(log.find("W got other other=field by mouse"), std::string::npos) << log;
  EXPECT_FALSE(field.has_state(dom::kStateFocus));
  // Sending a key to a field without focus moves the focus there first, this time without "by
  // mouse". The field has no recorder of its own, so its entries begin at the outer element.
  page_.key(field, 13, kCtrlKey);
  EXPECT_EQ(
      journal_.take(),
      "B lost other other=field, W lost other other=field, O got field other=other, B got field other=other, "
      "W got field other=other, O key0:13/1, B key0:13/1, W key0:13/1, O key1:13/1, B key1:13/1, W "
      "key1:13/1");
  // Code that sets the focus state moves the focus.
  other.set_state(dom::kStateFocus);
  EXPECT_EQ(view().focus(), other);
  EXPECT_FALSE(field.has_state(dom::kStateFocus));
  EXPECT_EQ(journal_.take(),
            "O lost field other=other, B lost field other=other, W lost field other=other, "
            "B got other other=field, W got other other=field");
  // The second argument names the states to clear. Focus then belongs to no element: the loss is
  // reported with an empty other side, and no "got" follows.
  other.set_state(0, dom::kStateFocus);
  EXPECT_FALSE(view().focus());
  EXPECT_EQ(journal_.take(), "B lost other other=, W lost other other=");
  page_.wheel(inner_, -1);
  EXPECT_EQ(journal_.take(), "Wv6, Bv6, Ov6, Iv6, I^6, O^6, B^6, W^6");
  bool negative = false;
  inner_handler_.mouse_reply = [&](const dom::Element&, MouseEvent& e) {
    // The assignment inside the return both records the check and takes the event when the delta
    // is -1.
    return negative = e.wheel_delta() == -1;
  };
  page_.wheel(inner_, -1);
  EXPECT_TRUE(negative);
  journal_.take();
  // Simulated typing: down, char and up per character; no key code for a CJK character.
  // The field's editor takes each char (handled from then on) and raises
  // value-changing (3) before the change and value-changed (4) after it.
  page_.type(field, "a中");
  // For "a" the key code is 65 and the character 97; the CJK character gives 20013 alone. Each
  // key2 entry stands after the value events because the editor in the field acts before the char
  // bubbles to the outer handlers.
  EXPECT_EQ(journal_.take(),
            "O got field other=, B got field other=, W got field other=, "
            "O key0:65/0, B key0:65/0, W key0:65/0, Wv3(0), Bv3(0), Ov3(0), O^3(0), B^3(0), W^3(0), "
            "Wv4(0), Bv4(0), Ov4(0), O^4(0), B^4(0), W^4(0), "
            "O key2:97/0, B key2:97/0, W key2:97/0, O key1:65/0, B key1:65/0, W key1:65/0, "
            "Wv3(0), Bv3(0), Ov3(0), O^3(0), B^3(0), W^3(0), "
            "Wv4(0), Bv4(0), Ov4(0), O^4(0), B^4(0), W^4(0), O key2:20013/0, B key2:20013/0, W key2:20013/0");
  MethodCall call{9, "", nullptr, {}};
  // A method call reaches the element's own handler only; the body and window log nothing.
  EXPECT_TRUE(view().call_method(outer_, call));
  EXPECT_EQ(journal_.take(), "O method 9");
}

}  // namespace
}  // namespace engine::events
