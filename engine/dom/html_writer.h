#pragma once

#include <string>

#include "dom/node.h"

namespace engine::dom {

// Markup of a node and of its content, UTF-8: attributes in source order,
// bare attributes bare, text escaped, states never written.
std::string write_outer_html(const Node& node);
std::string write_inner_html(const Node& node);
std::string collect_text(const Node& node);

}  // namespace engine::dom
