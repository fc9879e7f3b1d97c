/*
 * Writes an element tree as indented text for tests to compare, one line per element and two more
 * spaces per level. Both entry points share one recursive walk and differ in whether it gets a
 * list of style properties to show.
 */
#include <array>
#include <utility>

#include "dom/node.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"

namespace engine::testing {
namespace {

std::string state_names(unsigned states) {
  std::string out;
  for (const auto& [name, bit] : dom::kStateNames) {
    if (states & bit) out += std::string(" :") + std::string(name);
  }
  return out;
}

// Empty text counts as blank as well, so whitespace between tags leaves no line in the dump.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// A null property list leaves styles out.
void dump(std::string& out, const dom::Node& node, int depth, const std::vector<std::string>* properties) {
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  if (!node.is_element()) {
    if (!blank(node.text)) out += indent + "\"" + node.text + "\"\n";
    return;
  }
  out += indent + node.tag;
  // A bare attribute prints as its name alone, which keeps it apart from one with an empty value.
  // Quotes inside values are not escaped.
  for (const auto& a : node.attributes) out += " " + a.name + (a.bare ? "" : "=\"" + a.value + "\"");
  out += state_names(node.states);
  if (properties) {
    auto style = css::style_of(dom::Element(std::const_pointer_cast<dom::Node>(node.shared_from_this())));
    std::string shown;
    for (const auto& name : *properties) {
      // Properties without a value are left out; if none has one, the braces go too. Two values
      // print as {a: 1; b: 2}.
      if (auto value = style->get(name))
        shown += (shown.empty() ? "" : "; ") + name + ": " + std::string(*value);
    }
    if (!shown.empty()) out += " {" + shown + "}";
  }
  out += "\n";
  for (const auto& child : node.children) dump(out, *child, depth + 1, properties);
}

}  // namespace

std::string dump_dom(const dom::Element& element) {
  std::string out;
  // An empty element gives an empty string.
  if (const dom::Node* node = element.node()) dump(out, *node, 0, nullptr);
  return out;
}

std::string dump_style(const dom::Element& element, const std::vector<std::string>& properties) {
  std::string out;
  if (const dom::Node* node = element.node()) dump(out, *node, 0, &properties);
  return out;
}

}  // namespace engine::testing
