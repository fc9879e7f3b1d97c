#pragma once

#include <cstddef>
#include <utility>

#include "dom/node.h"
#include "layout/layout_data.h"

namespace engine::layout {

// Painting and hit testing look only at the children of a box that can meet
// the area or point in question: a box with many children (a long list)
// keeps, over its children in order, the lowest bottom edge up to each child
// and the highest top edge from each child on, so the children in a band
// are found by binary search whatever the order of their boxes.
//
// Also records whether a layer lies below the box, so that collecting the
// layers skips the subtrees without any. Called when the box was laid out.
void index_children(dom::Node& node, LayoutData& data);

// The children [first, last) of `node` whose boxes (overflow included) may
// meet the band from `top` to `bottom` (exclusive), in the box's own
// coordinates before its scrolling; all of them when the box keeps no index.
std::pair<std::size_t, std::size_t> children_between(const dom::Node& node, const LayoutData& data, int top,
                                                     int bottom);

}  // namespace engine::layout
