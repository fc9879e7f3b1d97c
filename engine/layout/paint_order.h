#pragma once

#include <vector>

#include "dom/node.h"

namespace engine::layout {

// Positioned boxes that stand on a layer of their own over the flow:
// absolutely placed ones, and relatively placed ones with a z-index. They
// are painted after the flow, lowest z-index first and in document order
// among equals, and hit-tested in the reverse order; the rest of the page
// is painted in document order.
bool is_layer(const dom::Node& node);
std::vector<dom::Node*> collect_layers(dom::Node& root);

}  // namespace engine::layout
