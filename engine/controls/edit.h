#pragma once

#include "controls/control_state.h"
#include "engine/controls/text_model.h"
#include "engine/events/behavior.h"

namespace engine::controls {

struct EditState : ControlState {
  TextModel model;
  bool ready = false;
  bool password = false;
  unsigned own_char = 0;  // the char of a key-down the editor took (Backspace's 8), swallowed when it comes
};

// Text editors: single-line edit and password boxes ("edit") and multi-line
// text ("plaintext"). The editor inserts text on the char event and takes a
// key-down only for what it changed: Backspace, Delete, arrows (Ctrl with
// Left and Right moves by words; Up and Down move between the lines drawn
// in a multi-line editor), Home and End when they changed the text or the
// selection, and its clipboard keys. It never takes Enter, Ctrl+Enter, Esc
// or Tab, nor Up and Down in a single line, so the behaviors above it see
// those keys. A key-down it took swallows its own char only (Backspace's),
// never a later one. A user change raises edit-value-changing before it and
// edit-value-changed after; code that sets the value raises nothing. Every
// change of the text, caret or selection asks for a repaint.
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
  bool control_key(const dom::Element& self, EditState& edit, unsigned key, bool shift);
  bool line_key(const dom::Element& self, EditState& edit, bool down, bool shift);
  bool typed(const dom::Element& self, EditState& edit, const events::KeyEvent& event);
  bool text_method(const dom::Element& self, EditState& edit, events::MethodCall& call);
  void changing_by_user(const dom::Element& self);
  void changed_by_user(const dom::Element& self);

  bool multiline_;
};

}  // namespace engine::controls
