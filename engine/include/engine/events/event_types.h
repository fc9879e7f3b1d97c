#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/dom/element.h"

namespace engine::events {

// Handler groups: a handler's subscription is a sum of these.
enum Group : unsigned {
  kMouseGroup = 1,
  kKeyGroup = 2,
  kFocusGroup = 4,
  kScrollGroup = 8,
  kTimerGroup = 16,
  kSizeGroup = 32,
  kDrawGroup = 64,
  kDataGroup = 128,
  kBehaviorGroup = 256,
  kMethodGroup = 512,
  kAllGroups = 1023,
};

// Events first sink from the window and the root down to the target, then
// bubble back up.
enum class Phase { sinking, bubbling };

// Flags that `code()` adds to an event's command, so that a handler comparing
// the code with a bare command sees it only while sinking is over and no one
// has handled it yet.
constexpr unsigned kSinkingFlag = 0x8000;
constexpr unsigned kHandledFlag = 0x10000;

enum MouseCommand : unsigned {
  kMouseEnter = 0,
  kMouseLeave = 1,
  kMouseMove = 2,
  kMouseUp = 3,
  kMouseDown = 4,
  kMouseDoubleClick = 5,
  kMouseWheel = 6,
};

enum MouseButton : unsigned { kMainButton = 1, kPropButton = 2, kMiddleButton = 4 };

enum KeyModifier : unsigned { kCtrlKey = 1, kShiftKey = 2, kAltKey = 4 };

enum KeyCommand : unsigned { kKeyDown = 0, kKeyUp = 1, kKeyChar = 2 };

enum FocusCommand : unsigned { kFocusLost = 0, kFocusGot = 1 };

enum ScrollCommand : unsigned {
  kScrollHome = 0,
  kScrollEnd = 1,
  kScrollStepPlus = 2,
  kScrollStepMinus = 3,
  kScrollPagePlus = 4,
  kScrollPageMinus = 5,
  kScrollPosition = 6,
};

// Behavior event codes below kFirstApplicationEvent belong to the engine;
// the program numbers its own from there up.
enum BehaviorCode : unsigned {
  kButtonClick = 0,
  kButtonPress = 1,
  kButtonStateChanged = 2,
  kEditValueChanging = 3,
  kEditValueChanged = 4,
  kSelectSelectionChanged = 5,
  kSelectStateChanged = 6,
  kPopupRequest = 7,
  kPopupReady = 8,
  kPopupDismissed = 9,
  kMenuItemActive = 10,
  kMenuItemClick = 11,
  kContextMenuRequest = 16,
  kVisualStatusChanged = 17,
  kHyperlinkClick = 128,
  kFirstApplicationEvent = 256,
};

struct EventBase {
  unsigned cmd = 0;
  Phase phase = Phase::bubbling;
  bool handled = false;  // set once a handler took the event; input events travel on with it
  dom::Element target;

  bool sinking() const { return phase == Phase::sinking; }
  unsigned code() const { return cmd | (sinking() ? kSinkingFlag : 0) | (handled ? kHandledFlag : 0); }
};

struct MouseEvent : EventBase {
  int x = 0, y = 0;           // relative to the target; 0 until layout exists
  unsigned button_state = 0;  // MouseButton bits; for a wheel event the delta in notches
  unsigned alt_state = 0;     // KeyModifier bits
  int wheel_delta() const { return static_cast<int>(button_state); }
};

struct KeyEvent : EventBase {
  unsigned key_code = 0;   // virtual-key code for down and up, the character for char
  unsigned alt_state = 0;  // KeyModifier bits
};

struct FocusEvent : EventBase {
  dom::Element other;  // the element losing the focus (got) or getting it (lost)
  bool by_mouse = false;
};

struct ScrollEvent : EventBase {
  int position = 0;
  bool vertical = true;
};

struct BehaviorEvent : EventBase {
  dom::Element source;        // the element that raised the event
  std::uintptr_t reason = 0;  // an integer, or a pointer that lives while a send runs

  template <typename T>
  T* reason_as() const {
    return reinterpret_cast<T*>(reason);
  }
};

// Painting offers an element's content to its draw handlers: `context` is
// the cairo context (view coordinates) and x, y, width, height the content
// box. A handler that reports it drew replaces the default content (text,
// image or control look); background, borders and children still paint.
enum DrawLayer : unsigned { kDrawContent = 1 };
struct DrawEvent {
  unsigned layer = kDrawContent;
  void* context = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
};

struct DataEvent {
  dom::Element initiator;
  std::string uri;
  std::string data;
};

// A small typed value that a method call carries in and out.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// A call of a behavior's method (the value of a control, a scroll bar's
// range, or a named call from the page). `value` carries an argument in and
// the answer out; `params` may point at a caller's record for methods that
// need more.
struct MethodCall {
  unsigned method = 0;
  std::string name;
  void* params = nullptr;
  Value value;
};

}  // namespace engine::events
