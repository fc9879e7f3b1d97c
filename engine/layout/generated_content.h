#pragma once

#include <string>

#include "dom/node.h"

namespace engine::layout {

// The text the CSS `content` property gives an element without children
// (a quoted string; escapes and other forms are not read), else empty.
// Layout measures and paints it as the element's own text.
std::string generated_text(const dom::Node& node);

}  // namespace engine::layout
