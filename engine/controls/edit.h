#pragma once

#include "controls/control_state.h"
#include "engine/controls/text_model.h"
#include "engine/events/behavior.h"

namespace engine::controls {

struct EditState : ControlState {
  TextModel model;
  bool ready = false;
  bool password = false;
  bool suppress_char = false;  // the editor took the key-down of the char that follows
};

// Text editors: single-line edit and password boxes ("edit") and multi-line
// text ("plaintext"). The editor inserts text on the char event and takes a
// key-down only for what it changed: Backspace, Delete, arrows, Home and End
// when they changed the text or the selection, and its clipboard keys. It
// never takes Enter, Ctrl+Enter, Up, Down, Esc or Tab, so the behaviors
// above it see those keys. A key-down it took swallows the char that follows.
// A user change raises the edit-value-changed event; code that sets the
// value raises nothing.
class EditBehavior : public events::Behavior {
 public:
  EditBehavior(events::BehaviorRegistry& registry, const char* name, bool multiline);
  void attached(const dom::Element& self) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_event(const dom::Element& self, events::BehaviorEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

 private:
  EditState* state(const dom::Element& self);
  bool key_down(const dom::Element& self, EditState& edit, const events::KeyEvent& event);
  bool control_key(const dom::Element& self, EditState& edit, unsigned key);
  bool typed(const dom::Element& self, EditState& edit, const events::KeyEvent& event);
  bool text_method(const dom::Element& self, EditState& edit, events::MethodCall& call);
  void changed_by_user(const dom::Element& self);

  bool multiline_;
};

}  // namespace engine::controls
