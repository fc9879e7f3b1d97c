#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/controls/text_model.h"
#include "engine/dom/element.h"
#include "engine/events/behavior.h"
#include "engine/events/event_types.h"
#include "engine/layout/page_layout.h"

namespace engine::controls {

// The methods the built-in controls answer through `PageView::call_method`.
// `MethodCall::value` carries the argument in and the answer out.
enum Method : unsigned {
  kMethodClick = 0,             // a button acts as if clicked
  kMethodGetText = 1,           // value: the text (an editor's or a select's caption)
  kMethodSetText = 2,           // value: the new text; raises nothing
  kMethodGetSelection = 3,      // params: a TextRange
  kMethodSetSelection = 4,      // params: a TextRange
  kMethodReplaceSelection = 5,  // value: the text that replaces the selection; raises nothing
  kMethodScrollBarGet = 6,      // params: a ScrollBarValues filled in
  kMethodScrollBarSet = 7,      // params: a ScrollBarValues taken over
  kMethodGetCaret = 8,          // value: the caret position
  kMethodImePreedit = 0x80,     // value: the text an input method is composing ("" cancels)
  kMethodImeCommit = 0x81,      // value: the text an input method committed; a user change
  kMethodGetValue = 0xFD,       // value: the control's value
  kMethodSetValue = 0xFE,       // value: the new value; raises nothing
  kMethodNamed = 0xFF,          // a call by name (`MethodCall::name`), from a page to its window
};

// The behavior event that asks a tab strip to show the panel of the tab it
// is sent to.
constexpr unsigned kActivateChild = 146;

// Positions in code points; `end` is the caret.
struct TextRange {
  int start = 0;
  int end = 0;
};

// A scroll bar's range: `value` runs from `minimum` to `maximum - page`
// (never below `minimum`); a step moves by `step`, a page by `page`.
struct ScrollBarValues {
  int value = 0;
  int minimum = 0;
  int maximum = 100;
  int page = 10;
  int step = 1;
};

// Where a scroll thumb lies along its track, in pixels from the track's
// start: painting and the mouse read the same numbers.
struct ThumbSpan {
  double top = 0;
  double length = 0;
};
// The thumb of a scroll bar over its range, on a track `track` pixels long.
ThumbSpan scroll_bar_thumb(const ScrollBarValues& range, int track);
// The thumb a box that scrolls its content shows at its right edge: `extent`
// pixels of content, `client` of them in sight, `scroll` pixels down.
ThumbSpan scroller_thumb(int client, int extent, int scroll);
// The strip at a scrolling box's right edge that holds its thumb.
inline constexpr int kScrollerThumbStrip = 7;

// A control's value read or set through its behavior, as the program reads
// them: editors give text, check boxes and radios bool, progress bars and
// selects with integer options int64, other selects text. An element
// without a control answers an empty value (and setting it does nothing).
events::Value get_value(const dom::Element& element);
bool set_value(const dom::Element& element, const events::Value& value);
// The value as text: text as it is, numbers in decimal, bool "true"/"false".
std::string value_text(const dom::Element& element);
std::string value_to_text(const events::Value& value);

// The engine's own behaviors ("button", "check", "radio", "hyperlink",
// "edit", "plaintext", "dropdown-select", "select", "progress",
// "vscrollbar", "tabs", "splitter", "htmlarea"), bound by the
// built-in style sheet. A page's registry is searched first, so the program
// may replace any of them by registering the same name. A page rule that
// names behaviors replaces the built-in one; `behavior: + name` keeps it.
events::BehaviorRegistry& builtin_controls();

// The text an editor holds (its caret, selection and pre-edit too), for
// painting; null for an element that is not an editor.
const TextModel* text_model(const dom::Element& element);
// A progress bar's value and maximum, and a scroll bar's range, for painting
// (the starting values when the control has no state yet).
std::pair<std::int64_t, std::int64_t> progress_of(const dom::Element& element);
ScrollBarValues scroll_bar_of(const dom::Element& element);

// What an htmlarea has selected, start first, in positions of
// `PageLayout::flow_texts`; nothing when it has no selection.
std::optional<std::pair<layout::PageLayout::TextPoint, layout::PageLayout::TextPoint>> htmlarea_selection(
    const dom::Element& element);

// What a text editor needs of the system clipboard; the window host
// installs the real one. Until then an in-process clipboard is used.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string text() const = 0;
  virtual void set_text(std::string_view text) = 0;
};
Clipboard& clipboard();
void set_clipboard(Clipboard* clipboard);  // null restores the in-process one

}  // namespace engine::controls
