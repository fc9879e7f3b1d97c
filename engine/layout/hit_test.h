#pragma once

#include <vector>

#include "dom/node.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// The deepest element with a box under a point in root coordinates, or
// null; the shown popups (topmost last) are tried first.
dom::Node* hit_node(dom::Node& root, Point point, const std::vector<dom::Node*>& popups = {});

}  // namespace engine::layout
