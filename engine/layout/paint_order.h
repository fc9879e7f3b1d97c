#pragma once

#include <vector>

#include "dom/node.h"
#include "engine/dom/element.h"

namespace engine::layout {

// Positioned boxes that stand on a layer of their own over the flow:
// absolutely placed ones, and relatively placed ones with a z-index. They
// are painted after the flow, lowest z-index first and in document order
// among equals, and hit-tested in the reverse order; the rest of the page
// is painted in document order.
bool is_layer(const dom::Node& node);
std::vector<dom::Node*> collect_layers(dom::Node& root);
// Layers and shown popups: what the flow of their parent skips.
bool is_out_of_flow(const dom::Node& node);
// The laid-out boxes of the page's shown popups, topmost last. Popups stand
// over every layer: painted last, hit first, their ancestors never clip them.
std::vector<dom::Node*> popup_boxes(const std::vector<dom::Element>& popups);

}  // namespace engine::layout
