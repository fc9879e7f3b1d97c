#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dom/node.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

class InlineFlow;

// What a box needs from its parent: its border-box width, and its
// border-box height when the parent decides it (fill units, stretching).
// `percent_height` is what 100% of a height means (none: the parent's
// height depends on its content).
struct Constraint {
  int width = 0;
  int base_width = 0;  // what 100% of a padding means: the containing block's width
  std::optional<int> height;
  std::optional<int> percent_height;
  bool operator==(const Constraint&) const = default;
};

// What few boxes need: kept apart, so that the many boxes of a long list stay small.
struct LayoutExtras {
  Point text_scroll;  // an editor's text moved so that its caret stays in sight
  // Boxes with many children index them (see child_index.h).
  std::vector<int> reach_bottom, reach_top;
};

// What layout keeps beside each node. Positions are relative to the border
// box of the parent element (before its scrolling), so a subtree that did
// not change keeps its numbers when its parent moves.
struct LayoutData : dom::NodeData {
  static constexpr dom::Layer kLayer = dom::Layer::layout;

  Rect rect;  // border box
  Edges margin, border, padding;
  Point scroll;  // scroll position of a scroll container
  Size extent;   // the content's size from the padding box's origin, for scrolling
  std::vector<std::unique_ptr<InlineFlow>> flows;  // inline content of a block, by run of children
  std::vector<Rect> fragments;                     // inline elements: line pieces in the containing block
  dom::Node* containing_block = nullptr;           // inline elements: the block that lays them out
  std::optional<Constraint> constraint;            // the constraint of the last layout
  int min_content = -1, max_content = -1;  // intrinsic widths (border box), while clean; -1: not known
  Size notified{-1, -1};                   // the size the last size event reported (-1: none yet)
  bool has_box = false;                    // displayed and laid out
  bool flows_fresh = false;                // `flows` hold the current inline content
  bool dirty = true;                       // this box must be laid out again
  bool child_dirty = true;                 // some box below must be laid out again
  bool layers_below = false;               // a box below is a layer (see paint_order.h)
  bool deferred = false;                   // content left to lay out when needed (deferred_content.h)

  LayoutData();
  ~LayoutData() override;
  Rect content_rect() const { return shrink(shrink(Rect{0, 0, rect.width, rect.height}, border), padding); }
  Rect padding_rect() const { return shrink(Rect{0, 0, rect.width, rect.height}, border); }
  LayoutExtras& extras() {
    if (!extras_) extras_ = std::make_unique<LayoutExtras>();
    return *extras_;
  }
  const LayoutExtras* find_extras() const { return extras_.get(); }

 private:
  std::unique_ptr<LayoutExtras> extras_;
};

}  // namespace engine::layout
