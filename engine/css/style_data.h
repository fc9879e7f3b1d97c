#pragma once

#include <memory>
#include <vector>

#include "dom/node.h"
#include "engine/css/computed_style.h"

namespace engine::css {

// What the style layer keeps beside each element.
struct StyleData : dom::NodeData {
  static constexpr dom::Layer kLayer = dom::Layer::style;
  std::shared_ptr<const ComputedStyle> style;
  bool self_dirty = true;      // this element's matched rules may have changed
  bool subtree_dirty = false;  // ... and those of every element below it
  bool child_dirty = false;    // some element below needs restyle
  bool listed = false;         // in the parent's `dirty_children`
  // The children through which elements below were marked since the last
  // restyle, so that a restyle visits those and not every child of a list.
  std::vector<std::weak_ptr<dom::Node>> dirty_children;
  bool shown = false;  // effective visibility at the last restyle
  bool shown_known = false;
};

}  // namespace engine::css
