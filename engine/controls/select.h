#pragma once

#include "controls/edit.h"
#include "engine/events/behavior.h"

namespace engine::controls {

// A list of options ("option" or "[role=option]" elements) of which one is
// chosen: it carries `:checked` (and `:current`). The value is the chosen
// option's `value` attribute, an integer when it reads as one, else its
// text; with no `value` attribute the option's text.
class ListSelectBehavior : public events::Behavior {
 public:
  explicit ListSelectBehavior(events::BehaviorRegistry& registry, const char* name = "select");
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

 protected:
  // The options that belong to the select.
  static std::vector<dom::Element> options(const dom::Element& self);
  static dom::Element chosen(const dom::Element& self);
  // Marks `option` chosen; a user choice raises the selection-changed event.
  virtual void choose(const dom::Element& self, const dom::Element& option, bool by_user);
  bool set_value(const dom::Element& self, const events::Value& value);
};

// A drop-down select: a `caption` child that shows the chosen option and a
// `popup` child that holds the options (made on attach when the markup has
// bare options). A press on the select (on its arrow when `editable`) or
// Alt+Down opens or closes the popup, which never opens empty; a press on
// an option chooses it and closes the popup. An `editable` select edits its
// caption as a text box, and its value is that text.
class DropdownSelectBehavior : public ListSelectBehavior {
 public:
  explicit DropdownSelectBehavior(events::BehaviorRegistry& registry);
  void attached(const dom::Element& self) override;
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_method_call(const dom::Element& self, events::MethodCall& call) override;

 protected:
  void choose(const dom::Element& self, const dom::Element& option, bool by_user) override;

 private:
  static dom::Element caption(const dom::Element& self);
  static dom::Element popup(const dom::Element& self);
  void toggle(const dom::Element& self);
  events::BehaviorRegistry private_registry_;
  EditBehavior caption_editor_;
};

}  // namespace engine::controls
