// Focus traversal, mouse capture, wheel scrolling and scroll requests, and
// handles that outlive the elements they point at.
#include "controls_fixture.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/testing/scripted_message_boxes.h"
#include "recorder.h"

namespace engine::testing {
namespace {

// The fields between #pass and #help are each unfocusable for a different reason: disabled,
// type=hidden, hidden by style, inside a hidden parent, inside a disabled fieldset. #custom is a
// plain div that tabindex=0 makes a stop. #pane and #plain differ only in their overflow, which
// the wheel test needs.
constexpr std::string_view kForm = R"(<html><head><style>
.hidden { display: none } #pane { overflow: auto } #plain { overflow: hidden }
</style></head><body>
<form><input #user><input #pass type=password><input #off disabled><input #secret type=hidden>
<input #hidden .hidden><div .hidden><button #inner-hidden>h</button></div>
<fieldset disabled><input #in-disabled></fieldset>
<a href="#" #help>help</a><button #skip tabindex=-1>s</button><select #kind><option>a</option></select>
<plaintext #note></plaintext><div #custom tabindex=0>c</div><button #ok>OK</button></form>
<div #pane><p #deep>text</p></div><div #plain><p #flat>x</p></div>
</body></html>)";

class Focus : public ControlsTest {
 protected:
  void SetUp() override { load(kForm); }
  // Starts from wherever the focus is and names the element focused after each Tab. Every name is
  // followed by a space, so the expected strings end with one.
  std::string walk(bool backward, int steps) {
    std::string out;
    for (int i = 0; i < steps; ++i) {
      page_.press_key(events::kVkTab, backward ? events::kShiftKey : 0u);
      out += view().focus().attribute("id") + " ";
    }
    return out;
  }
};

TEST_F(Focus, TabOrderSkipsDisabledHiddenAndNegativeIndexes) {
  // There are seven stops, so the eighth Tab wraps round to #user; going backward from there wraps
  // to #ok.
  EXPECT_EQ(walk(false, 8), "user pass help kind note custom ok user ");
  EXPECT_EQ(walk(true, 3), "ok custom note ");
  EXPECT_TRUE(at("note").has_state(dom::kStateFocus));
  // The focus can still go by mouse or code where Tab does not.
  page_.click(at("skip"));
  EXPECT_EQ(view().focus(), at("skip"));
  // Tab goes on from the focused element's place in the document, although #skip is no stop
  // itself.
  EXPECT_EQ(walk(false, 1), "kind ");
  page_.click(at("off"));
  EXPECT_EQ(view().focus(), at("kind")) << "a disabled field takes no focus";
  // A handler that takes Tab keeps the focus where it is.
  struct TabTaker : events::EventHandler {
    TabTaker() : EventHandler(events::kKeyGroup) {}
    bool on_key(const dom::Element&, events::KeyEvent& e) override { return e.key_code == events::kVkTab; }
  } taker;
  view().attach_window_handler(&taker, events::kKeyGroup);
  // Without the taker this step would have reached #note.
  EXPECT_EQ(walk(false, 1), "kind ");
  view().detach_window_handler(&taker);
}

TEST_F(Focus, FocusEventsCarryTheOtherElementAndTheMouseFlag) {
  Journal journal;
  Recorder recorder("W", journal, events::kFocusGroup);
  view().attach_window_handler(&recorder, events::kFocusGroup);
  journal.take();
  page_.click(at("user"));
  page_.press_key(events::kVkTab);
  // Setting the state from code moves the focus just as Tab does, and the journal shows the same
  // pair of events: the loss first, then the gain.
  at("ok").set_state(dom::kStateFocus);
  page_.pump();
  // The first event names no other element because nothing had the focus, and only the click
  // carries the mouse flag.
  EXPECT_EQ(journal.take(),
            "W got user other= by mouse, W lost user other=pass, W got pass other=user, "
            "W lost pass other=ok, W got ok other=pass");
  view().detach_window_handler(&recorder);
}

TEST_F(Focus, WheelScrollsTheNearestScrollableElement) {
  // Two notches give 96, so one is 48, and a negative count scrolls down. Five notches back would
  // be 240, which stops at 0.
  page_.wheel(at("deep"), -2);
  EXPECT_EQ(view().scroll_position(at("pane")).y, 96);
  page_.wheel(at("deep"), 5);
  EXPECT_EQ(view().scroll_position(at("pane")).y, 0);
  // A box with overflow hidden is not moved by the wheel.
  page_.wheel(at("flat"), -1);
  EXPECT_EQ(view().scroll_position(at("plain")).y, 0);
  view().scroll_into_view(at("deep"));
  view().scroll_into_view(at("flat"), true);
  auto requests = view().take_scroll_requests();
  // The requests are indexed below, so a wrong count must end the test here.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].element, at("deep"));
  EXPECT_TRUE(requests[1].to_top);
  EXPECT_TRUE(view().take_scroll_requests().empty());
}

// Deleting an element that has the focus, the capture, or a popup leaves
// nothing that points at it (the sanitizer build would catch a stale one).
TEST_F(Focus, DeletedWhileFocusedCapturingOrOwningAPopup) {
  page_.focus(at("note"));
  // This edit is the "changed#note" at the head of the log checked further down.
  page_.type(at("note"), "x");
  at("note").remove();
  page_.pump();
  EXPECT_FALSE(view().focus());
  // With the focused editor gone, the key has no target and must do no harm; Tab then starts again
  // from the first stop.
  page_.press_key(events::kVkBackspace);
  page_.press_key(events::kVkTab);
  EXPECT_EQ(view().focus(), at("user"));

  view().set_capture(at("deep"));
  // Removes the parent of the capturing element, so the capture must end for descendants of what
  // is removed too.
  at("pane").remove();
  page_.pump();
  EXPECT_FALSE(view().capture());
  page_.click(at("ok"));
  EXPECT_EQ(log_.take(), "changed#note, press#ok, click#ok") << "the click goes where it is aimed";

  // These handles are kept past the removal on purpose: the view is asked about a popup whose
  // owner is no longer in the page.
  dom::Element kind = at("kind");
  page_.click(kind);
  dom::Element list = css::select_first(kind, "popup");
  ASSERT_TRUE(view().is_popup_shown(list));
  kind.remove();
  page_.pump();
  EXPECT_FALSE(view().is_popup_shown(list));
  page_.press_key(events::kVkEscape);
  page_.click(at("ok"));
  // The popup has no id, so nothing stands between "#" and its source. Removing the owner logs no
  // "dismissed".
  EXPECT_EQ(log_.take(), "popup#<kind, press#ok, click#ok");
}

TEST(MessageBoxes, ScriptedAnswersAndModalDepth) {
  TestPage page;
  ScriptedMessageBoxes boxes(page.loop());
  // One answer is scripted for three boxes. The second question falls back to no, and the notice,
  // which has only an OK button, to ok.
  boxes.answer(controls::MessageAnswer::yes);
  controls::MessageBoxRequest question{7, "确定删除 张三?", "删除", controls::MessageIcon::warning,
                                       controls::MessageButtons::yes_no};
  EXPECT_EQ(controls::message_box(page.loop(), question), controls::MessageAnswer::yes);
  EXPECT_EQ(controls::message_box(page.loop(), question), controls::MessageAnswer::no) << "script used up";
  controls::MessageBoxRequest notice{7, "没有网络连接.", "没有网络连接.", controls::MessageIcon::information,
                                     controls::MessageButtons::ok};
  EXPECT_EQ(controls::message_box(page.loop(), notice), controls::MessageAnswer::ok);
  ASSERT_EQ(boxes.asked().size(), 3u);
  EXPECT_EQ(boxes.asked()[0].request.text, "确定删除 张三?");
  EXPECT_EQ(boxes.asked()[0].request.icon, controls::MessageIcon::warning);
  // The depth is recorded while the box is open, and it must be back at 0 once all are answered.
  EXPECT_EQ(boxes.asked()[0].modal_depth, 1);
  EXPECT_EQ(page.loop().modal_depth(), 0);
}

TEST(MessageBoxes, WithoutAHostTheSafeAnswer) {
  TestPage page;
  controls::MessageBoxRequest question{0, "?", "?", controls::MessageIcon::question,
                                       controls::MessageButtons::yes_no};
  // No message box host is set up here, so the call must answer by itself, and leave no modal
  // level behind.
  EXPECT_EQ(controls::message_box(page.loop(), question), controls::MessageAnswer::no);
  EXPECT_EQ(page.loop().modal_depth(), 0);
}

}  // namespace
}  // namespace engine::testing
