#pragma once

#include "engine/events/behavior.h"

namespace engine::controls {

// Links: `a` elements and elements that style makes links. The link takes
// the main-button press, so that a row below it does not act on it too, and
// raises the hyperlink event on the release over it; Enter on the focused
// link does the same. Links carry `:link`, and `:visited` once followed.
class HyperlinkBehavior : public events::Behavior {
 public:
  explicit HyperlinkBehavior(events::BehaviorRegistry& registry);
  void attached(const dom::Element& self) override;
  bool on_mouse(const dom::Element& self, events::MouseEvent& event) override;
  bool on_key(const dom::Element& self, events::KeyEvent& event) override;

 private:
  void follow(const dom::Element& self);
};

}  // namespace engine::controls
