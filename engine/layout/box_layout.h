#pragma once

#include <pango/pango.h>

#include <functional>
#include <optional>
#include <vector>

#include "layout/inline_flow.h"
#include "layout/layout_data.h"

namespace engine::layout {

// The flow layout of one pass: blocks stack in a vertical flow (the
// default) or stand side by side in a horizontal one ("flow: horizontal");
// fill units ("height: *", "width: 2*", also on margins) share the room a
// flow has left in proportion to their numbers; inline content becomes
// `InlineFlow`s. Margins do not collapse. A box whose subtree did not change
// and whose constraint is the same keeps its last result, so a pass costs
// what changed.
class BoxLayout {
 public:
  // The natural size of a replaced element (an image, a built-in control), if it is one.
  using NaturalSize = std::function<std::optional<Size>(const dom::Node&)>;

  BoxLayout(PangoContext* context, NaturalSize natural_size);

  // Lays out an element with a box; sets the positions of its children.
  // A row of a long list may leave its content for later (see
  // deferred_content.h); laying it out again without `may_defer` completes it.
  Size layout(dom::Node& node, const Constraint& constraint, bool may_defer = false);
  // Widths in which the content fits with all its breaks, and with none (border box).
  int min_content(dom::Node& node);
  int max_content(dom::Node& node);
  // The border-box width of an absolutely placed or inline block when its width is "auto".
  int shrink_to_fit(dom::Node& node, int available);

  // Boxes recomputed in this pass, and absolutely placed boxes met, in document order.
  std::vector<dom::Node*> relaid;
  std::vector<dom::Node*> absolutes;

 private:
  struct Item;
  std::vector<Item> items_of(dom::Node& node, LayoutData& data);
  int stack_vertically(dom::Node& node, LayoutData& data, std::vector<Item>& items, int width,
                       std::optional<int> height);
  int stand_side_by_side(dom::Node& node, LayoutData& data, std::vector<Item>& items, int width,
                         std::optional<int> height);
  int child_width(dom::Node& child, int available, const Edges& margin);
  void fit_to_room(const std::vector<Item*>& fitting, int row_width, int room);
  Size layout_atomic(dom::Node& child, int available);
  Size defer(LayoutData& data, const Constraint& constraint, int height);
  void place(dom::Node& child, int x, int y);
  void place_flow(dom::Node& block, const InlineFlow& flow, const std::vector<dom::Node*>& run, Point origin);
  void record_extent(LayoutData& data, const std::vector<Item>& items);
  int intrinsic(dom::Node& node, bool minimum);
  int flow_intrinsic(InlineFlow& flow, dom::Node& block, bool minimum);

  PangoContext* context_;
  NaturalSize natural_size_;
};

}  // namespace engine::layout
