#pragma once

#include <string_view>
#include <vector>

#include "dom/node.h"
#include "engine/dom/document.h"

namespace engine::dom {

// Parses markup of the engine's dialect into nodes owned by `document`
// (their parent left empty). Includes are expanded through the document's
// resolver.
std::vector<NodePtr> parse_fragment(std::string_view html, Document& document);

}  // namespace engine::dom
