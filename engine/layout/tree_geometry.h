#pragma once

#include <optional>

#include "layout/layout_data.h"

namespace engine::layout {

// Whether the node and all its ancestors have boxes from the last layout.
bool has_box_chain(const dom::Node& node);
// The border box's top-left in root coordinates, every scroll position of
// the ancestors applied.
Point origin_of(const dom::Node& node);
// The area of the view that the node's ancestors let it show in (the
// padding boxes of clipping ancestors), in root coordinates; none when
// nothing clips.
std::optional<Rect> clip_of(const dom::Node& node);

inline const LayoutData* layout_of(const dom::Node& node) { return node.find_data<LayoutData>(); }

}  // namespace engine::layout
