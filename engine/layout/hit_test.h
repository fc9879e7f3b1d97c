#pragma once

#include "dom/node.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// The deepest element with a box under a point in root coordinates, or null.
dom::Node* hit_node(dom::Node& root, Point point);

}  // namespace engine::layout
