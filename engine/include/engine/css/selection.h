#pragma once

#include <string_view>
#include <vector>

#include "engine/dom/element.h"

namespace engine::css {

// Searches below `scope` (not `scope` itself) in document order; inside the
// search ":root" stands for `scope`. A selector that does not parse finds nothing.
std::vector<dom::Element> select_all(const dom::Element& scope, std::string_view selector);
dom::Element select_first(const dom::Element& scope, std::string_view selector);
// The element itself or its nearest ancestor that matches.
dom::Element closest(const dom::Element& element, std::string_view selector);
bool matches(const dom::Element& element, std::string_view selector);

}  // namespace engine::css
