#pragma once

#include "engine/events/behavior.h"

namespace engine::controls {

// Push buttons and image buttons: a click is a main-button press and release
// over the same element while it is enabled; Space or Enter on the focused
// button clicks too. A press raises the button-press event, a click the
// button-click event.
class ButtonBehavior : public events::Behavior {
 public:
  explicit ButtonBehavior(events::BehaviorRegistry& registry, const char* name = "button");
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

 protected:
  // What a click does before the click event: nothing for a push button.
  virtual void toggle(const dom::Element& /*self*/) {}
  // Whether Enter clicks it, as Space does (a check box leaves Enter to its form).
  virtual bool answers_enter() const { return true; }
  void click(const dom::Element& self);
};

// Check boxes: a click flips `:checked` and raises the button-state-changed
// event before the click; Space clicks, Enter does not. The value is the
// checked state.
class CheckBehavior : public ButtonBehavior {
 public:
  explicit CheckBehavior(events::BehaviorRegistry& registry, const char* name = "check");
  void attached(const dom::Element& self) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

 protected:
  void toggle(const dom::Element& self) override;
  bool answers_enter() const override { return false; }
};

// Radios: a click checks the radio and unchecks the others of its group (the
// radios of the same name in the same form, or in the page).
class RadioBehavior : public CheckBehavior {
 public:
  explicit RadioBehavior(events::BehaviorRegistry& registry);

 protected:
  void toggle(const dom::Element& self) override;
};

// Keeps a radio group to one checked radio when code checks one.
void keep_radio_group(const dom::Element& checked);

}  // namespace engine::controls
