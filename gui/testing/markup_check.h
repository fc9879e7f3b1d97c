#pragma once
// A strict reading of the program's own markup, for tests: the engine
// recovers silently from unbalanced tags and missing resources, so this
// reports what it would have had to recover from.

#include <string>
#include <string_view>
#include <vector>

#include "engine/dom/resources.h"

namespace TeGui::testing {

// Start and end tags that do not pair up (void elements aside), and "res:"
// references in src, href and url() that `resources` cannot resolve. Empty
// when the markup needs no recovery.
std::vector<std::string> markup_problems(std::string_view html, const engine::dom::Resources& resources);

}  // namespace TeGui::testing
