// Text editors: the editing model, values by user and by code, input
// methods, the clipboard, and which keys an editor leaves to the behaviors
// above it.
#include "controls_fixture.h"
#include "engine/controls/text_model.h"
#include "engine/events/key_codes.h"

namespace engine::testing {
namespace {

using controls::TextModel;
using Move = TextModel::Move;

// Runs each edit or move on a fresh single-line model and compares three things: the returned
// flag, the text and the caret. A move that succeeds returns true although the text stays the
// same.
TEST(TextModel, EditingTable) {
  struct Case {
    const char* what;
    std::function<bool(TextModel&)> act;
    bool changed;
    std::string text;
    // Counted in characters, not bytes: the caret after "hé" is 2 although those letters take
    // three bytes in UTF-8.
    std::size_t caret;
  };
  // Each case starts from "héllo" with the caret after "hé".
  std::vector<Case> cases{
      {"insert", [](TextModel& m) { return m.insert("中"); }, true, "hé中llo", 3},
      {"backspace", [](TextModel& m) { return m.erase_backward(); }, true, "hllo", 1},
      {"delete", [](TextModel& m) { return m.erase_forward(); }, true, "hélo", 2},
      {"selection replaced",
       [](TextModel& m) {
         // The selection covers "hé", so the insertion removes both letters and leaves the caret
         // after the "J", at 1.
         m.select(0, 2);
         return m.insert("J");
       },
       true, "Jllo", 1},
      {"backspace at start",
       [](TextModel& m) {
         m.select(0, 0);
         return m.erase_backward();
       },
       false, "héllo", 0},
      {"delete at end",
       [](TextModel& m) {
         // The result of this move is dropped; the case reports only the erase, which has nothing
         // after the caret to remove.
         m.move(Move::line_end, false);
         return m.erase_forward();
       },
       false, "héllo", 5},
      {"left", [](TextModel& m) { return m.move(Move::left, false); }, true, "héllo", 1},
      {"right at end",
       [](TextModel& m) {
         m.select(5, 5);
         return m.move(Move::right, false);
       },
       false, "héllo", 5},
      {"home", [](TextModel& m) { return m.move(Move::line_start, false); }, true, "héllo", 0},
      {"shift+end selects",
       [](TextModel& m) { return m.move(Move::line_end, true) && m.selected_text() == "llo"; }, true, "héllo",
       5},
      {"left collapses a selection",
       [](TextModel& m) {
         // Without Shift, Left goes to the selection's start at 1, not one step back from its end,
         // which would be 3.
         m.select(1, 4);
         return m.move(Move::left, false);
       },
       true, "héllo", 1},
      {"line breaks dropped from one line", [](TextModel& m) { return m.insert("a\r\nb"); }, true, "héabllo",
       4},
      {"malformed UTF-8", [](TextModel& m) { return m.insert("\xff"); }, true, "hé\xEF\xBF\xBDllo", 3},
  };
  for (const auto& c : cases) {
    TextModel model;
    model.set_text("héllo");
    // An empty selection is how the caret is placed, here after "hé".
    model.select(2, 2);
    EXPECT_EQ(c.act(model), c.changed) << c.what;
    // In the last two cases "a\r\nb" goes in as "ab" and moves the caret from 2 to 4, while the
    // stray byte becomes one replacement character and moves it to 3.
    EXPECT_EQ(model.text(), c.text) << c.what;
    EXPECT_EQ(model.caret(), c.caret) << c.what;
  }
  // A multi-line model keeps line breaks but stores "\r\n" and a lone "\r" both as "\n". "two"
  // then fills 4 to 6 with its break at 7, so from 5 the line's start is 4 and its end is 7,
  // before the break.
  TextModel lines(true);
  lines.set_text("one\r\ntwo\rthree");
  EXPECT_EQ(lines.text(), "one\ntwo\nthree");
  lines.select(5, 5);
  lines.move(Move::line_start, false);
  EXPECT_EQ(lines.caret(), 4u);
  lines.move(Move::line_end, false);
  EXPECT_EQ(lines.caret(), 7u);
}

// Word moves: a word ends at spaces and punctuation; each ideograph is a word.
TEST(TextModel, WordMoves) {
  // A move to the right lands on the start of the next word, passing punctuation and spaces: from
  // 0 it skips "say, " to 5. A move to the left lands on a word's start, so 11 skips the space and
  // stops before 好 at 9.
  struct Case {
    std::size_t from;
    Move move;
    std::size_t to;
  };
  // "say, hi 你好 ok": s0 a1 y2 ,3 _4 h5 i6 _7 你8 好9 _10 o11 k12
  const Case cases[] = {
      {0, Move::word_right, 5},  {5, Move::word_right, 8},  {8, Move::word_right, 9},
      {9, Move::word_right, 11}, {13, Move::word_left, 11}, {11, Move::word_left, 9},
      {9, Move::word_left, 8},   {8, Move::word_left, 5},   {2, Move::word_left, 0},
      {0, Move::word_left, 0},
  };
  for (const auto& c : cases) {
    TextModel model;
    model.set_text("say, hi 你好 ok");
    model.select(c.from, c.from);
    // The result is not checked, since the last case starts at 0 and has nowhere to go.
    model.move(c.move, false);
    EXPECT_EQ(model.caret(), c.to) << "from " << c.from;
  }
}

constexpr std::string_view kEditors = R"(<html><body>
<div #list><input #box value="ab"></div>
<input type=password #pass><plaintext #text>first</plaintext><widget type=text #widget></widget>
<input #locked readonly value="fixed">
</body></html>)";

class Editors : public ControlsTest {
 protected:
  void SetUp() override { load(kEditors); }
  std::string value(std::string_view id) { return controls::value_text(at(id)); }
};

TEST_F(Editors, UserChangesRaiseCodeChangesDoNot) {
  EXPECT_EQ(value("box"), "ab");
  EXPECT_EQ(value("text"), "first");
  EXPECT_EQ(at("text").text(), "") << "the editor owns its text";
  controls::set_value(at("box"), std::string("code"));
  // A number is accepted as a value as well and reads back as its decimal text.
  controls::set_value(at("widget"), std::int64_t{42});
  EXPECT_EQ(log_.take(), "");
  EXPECT_EQ(value("widget"), "42");
  // The log leaves "changing" events out by default, so it is switched on for this one edit and
  // off again.
  log_.with_changing = true;
  page_.type(at("box"), "!");
  EXPECT_EQ(log_.take(), "changing#box, changed#box") << "changing comes before the change";
  log_.with_changing = false;
  EXPECT_EQ(value("box"), "code!");
  page_.type(at("locked"), "x");
  page_.key(at("locked"), events::kVkBackspace);
  EXPECT_EQ(log_.take(), "");
  EXPECT_EQ(value("locked"), "fixed");
}

TEST_F(Editors, PasswordAndMultiLineText) {
  page_.type(at("pass"), "s3cret");
  EXPECT_EQ(value("pass"), "s3cret");
  controls::clipboard().set_text("before");
  // With the whole text selected, the copy that follows is refused because of the box's type and
  // not for lack of a selection.
  page_.key(at("pass"), events::kVkA, events::kCtrlKey);
  page_.key(at("pass"), events::kVkC, events::kCtrlKey);
  EXPECT_EQ(controls::clipboard().text(), "before") << "a password is never copied";
  log_.take();
  page_.focus(at("text"));
  // The carriage return is stored as "\n". The Ctrl+Enter char after it must add nothing, since
  // the value checked below holds a single break.
  view().key(events::kKeyChar, '\r');
  view().key(events::kKeyChar, '\n', events::kCtrlKey);  // Ctrl+Enter
  page_.type(at("text"), "second");
  EXPECT_EQ(value("text"), "first\nsecond");
  page_.type(at("widget"), "w");
  EXPECT_EQ(value("widget"), "w");
}

TEST_F(Editors, ClipboardAndInputMethod) {
  page_.key(at("box"), events::kVkA, events::kCtrlKey);
  page_.key(at("box"), events::kVkX, events::kCtrlKey);
  EXPECT_EQ(controls::clipboard().text(), "ab");
  EXPECT_EQ(value("box"), "");
  // Pastes what the cut above put on the clipboard. The log then shows one change for the cut and
  // one for the paste, and none for select all.
  page_.key(at("widget"), events::kVkV, events::kCtrlKey);
  EXPECT_EQ(value("widget"), "ab");
  EXPECT_EQ(log_.take(), "changed#box, changed#widget");
  page_.focus(at("box"));
  // Composing shows text that the value and the log must not know of; only the commit puts it in,
  // as one change.
  page_.compose("zhong");
  EXPECT_EQ(value("box"), "");
  EXPECT_EQ(log_.take(), "") << "pre-edit text is not the value yet";
  page_.commit("中");
  EXPECT_EQ(value("box"), "中");
  EXPECT_EQ(log_.take(), "changed#box");
}

// Which key-downs reach a list behavior above an edit box (bare, not handled).
TEST_F(Editors, KeyRoutingToTheBehaviorAbove) {
  struct ListHandler : events::EventHandler {
    ListHandler() : EventHandler(events::kKeyGroup) {}
    // Returning false makes this a mere observer: the key goes on as if no list behavior were
    // there.
    bool on_key(const dom::Element&, events::KeyEvent& e) override {
      if (e.code() == events::kKeyDown) seen = true;
      return false;
    }
    bool seen = false;
  } list;
  // The handler is a local object, so it has to be detached before the test returns; the view
  // lives longer than it does.
  view().attach_handler(at("list"), &list, events::kKeyGroup);
  struct Case {
    const char* text;
    unsigned key;
    unsigned modifiers;
    // The rule behind the table: the editor keeps a key it can act on and lets the others through.
    // Backspace is kept with "ab" but passes with "", and Delete, Right and End pass because the
    // caret already stands at the end.
    bool reaches_list;
    const char* after;
  };
  const Case cases[] = {
      {"ab", events::kVkBackspace, 0, false, "a"},
      {"", events::kVkBackspace, 0, true, ""},
      {"ab", events::kVkDelete, 0, true, "ab"},
      {"ab", events::kVkLeft, 0, false, "ab"},
      {"", events::kVkLeft, 0, true, ""},
      {"ab", events::kVkRight, 0, true, "ab"},
      {"ab", events::kVkHome, 0, false, "ab"},
      {"ab", events::kVkEnd, 0, true, "ab"},
      {"ab", events::kVkUp, 0, true, "ab"},
      {"ab", events::kVkDown, 0, true, "ab"},
      {"ab", events::kVkEnter, 0, true, "ab"},
      {"ab", events::kVkEnter, events::kCtrlKey, true, "ab"},
      {"ab", events::kVkEscape, 0, true, "ab"},
      {"", events::kVkEscape, 0, true, ""},
      {"ab", events::kVkA, events::kCtrlKey, false, "ab"},
  };
  for (const auto& c : cases) {
    controls::set_value(at("box"), std::string(c.text));  // caret at the end
    // Cleared before each key, or one key that got through would count for all the later ones.
    list.seen = false;
    page_.key(at("box"), c.key, c.modifiers);
    EXPECT_EQ(list.seen, c.reaches_list) << "key " << c.key << " with '" << c.text << "'";
    EXPECT_EQ(value("box"), c.after) << "key " << c.key;
  }
  // A key-down the editor took swallows its own char only: an arrow has
  // none, so what is typed next (punctuation and input-method commits come
  // with no key-down) still goes in; Backspace's char 8 does not erase twice.
  controls::set_value(at("box"), std::string("abc"));
  // Left moves the caret from 3 to 2, between "b" and "c", so both marks land there.
  view().key(events::kKeyDown, events::kVkLeft);
  view().key(events::kKeyChar, '.');
  view().key(events::kKeyChar, ',');
  EXPECT_EQ(value("box"), "ab.,c");
  view().key(events::kKeyDown, events::kVkEnd);
  page_.commit("中文");
  EXPECT_EQ(value("box"), "ab.,c中文");
  // The key-down erases 文. If the char 8 that follows were also acted on, 中 would go too.
  view().key(events::kKeyDown, events::kVkBackspace);
  view().key(events::kKeyChar, 8);
  view().key(events::kKeyUp, events::kVkBackspace);
  EXPECT_EQ(value("box"), "ab.,c中");
  view().key(events::kKeyDown, events::kVkHome);
  view().key(events::kKeyUp, events::kVkHome);
  // After Home the caret is at 0, so Delete takes the "a". It has no char of its own, so the "y"
  // typed next must not be swallowed in its place.
  view().key(events::kKeyDown, events::kVkDelete);
  view().key(events::kKeyChar, 'y');
  EXPECT_EQ(value("box"), "yb.,c中");
  view().detach_handler(at("list"), &list);
}

}  // namespace
}  // namespace engine::testing
