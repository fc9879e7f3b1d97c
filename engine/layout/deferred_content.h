#pragma once

#include <cstddef>

#include "dom/node.h"

namespace engine::layout {

// A row of a long list whose size its content cannot change (a fixed height,
// the width its list gives) and that clips what it holds paints nothing and
// takes no hit outside its own box: its content is laid out when first
// painted, hit or asked about, not in the pass, so the rows off screen do
// not shape their text. Rows holding layers or overlays (placed after the
// pass), or elements that listen for their size, are laid out at once.
constexpr std::size_t kLongList = 16;  // children from which a box counts as a list
constexpr std::size_t kSmallRow = 64;  // nodes a row may hold and still wait

bool content_can_wait(const dom::Node& row);

// Whether a handler of the node listens for size events.
bool hears_size(const dom::Node& node);

}  // namespace engine::layout
