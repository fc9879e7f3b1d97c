#pragma once
// Two small behaviors of the form pages. "field-select" copies the kind of
// the chosen option ("ctype") onto its select, where the contact editor
// reads it. "form-ex" keeps a form's default button enabled only while
// every required field holds text, and lets Enter click it.

#include "engine/events/behavior.h"

namespace TeGui {

class field_select : public engine::events::Behavior {
 public:
  explicit field_select(engine::events::BehaviorRegistry& registry);
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
};

// One per form element, deleted when the form goes.
class form_ex_instance : public engine::events::ElementHandler {
 public:
  form_ex_instance();
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;

  // Every "[required]" element of the form holds a value.
  static bool complete(const engine::dom::Element& form);
};

class form_ex : public engine::events::Behavior {
 public:
  explicit form_ex(engine::events::BehaviorRegistry& registry);
  engine::events::EventHandler* create(const engine::dom::Element& element) override;
};

}  // namespace TeGui
