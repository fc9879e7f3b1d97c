#pragma once

#include <functional>
#include <vector>

#include "dom/node.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// Lays out a box's content left for later before the hit test looks inside it.
using Settle = std::function<void(dom::Node&)>;

// The deepest element with a box under a point in root coordinates, or
// null; the shown popups (topmost last) are tried first.
dom::Node* hit_node(dom::Node& root, Point point, const std::vector<dom::Node*>& popups = {},
                    const Settle& settle = {});

}  // namespace engine::layout
