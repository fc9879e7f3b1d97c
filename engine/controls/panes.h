#pragma once

#include "engine/controls/controls.h"
#include "engine/events/behavior.h"

namespace engine::controls {

// A tab strip: its tabs are the elements with a `panel` attribute, each
// naming the panel (the element with that `name`) it shows. One tab and
// one panel carry `selected` at a time (the tab also `:current`); the other
// panels are not displayed, so their content hears the visibility
// broadcast. A press on a tab, Left and Right on a focused tab, and the
// activate-child event switch tabs.
class TabsBehavior : public events::Behavior {
 public:
  explicit TabsBehavior(events::BehaviorRegistry& registry);
  void attached(const dom::Element& self) override;
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;
  bool on_event(const dom::Element& self, events::BehaviorEvent& event) override;

 private:
  static dom::Element tab_of(const dom::Element& self, const dom::Element& target);
  static void select(const dom::Element& self, const dom::Element& tab);
};

// A splitter between two panes: dragging it with the main button resizes the
// pane before it (its width in a horizontal flow, else its height) by the
// pointer's travel. It holds the mouse capture while dragged.
class SplitterBehavior : public events::Behavior {
 public:
  explicit SplitterBehavior(events::BehaviorRegistry& registry);
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
};

}  // namespace engine::controls
