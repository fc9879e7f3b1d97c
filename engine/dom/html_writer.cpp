/*
 * Turns a node tree back into markup or plain text by recursion, appending to one string that is
 * passed down. write_node writes a tag with its attributes, and write_inner calls it again for the
 * children, so the two alternate down the tree. collect keeps only the text runs.
 */
#include "dom/html_writer.h"

#include "dom/entities.h"
#include "dom/html_names.h"

namespace engine::dom {
namespace {

// The tokenizer does not decode references inside these two, so their text must go out unescaped:
// `a<b` in a script would otherwise read back as `a&lt;b`.
bool is_raw(std::string_view tag) { return tag == "style" || tag == "script"; }

void write_inner(std::string& out, const Node& node);

void write_node(std::string& out, const Node& node, bool raw_parent) {
  if (node.kind == NodeKind::text) {
    if (raw_parent) {
      out += node.text;
    } else {
      append_escaped(out, node.text, false);
    }
    return;
  }
  out += '<';
  out += node.tag;
  for (const auto& attribute : node.attributes) {
    // A name that code set and markup cannot hold is left out, never written
    // as it is: it would open new markup.
    if (!is_writable_attribute_name(attribute.name)) continue;
    out += ' ';
    out += attribute.name;
    if (attribute.bare) continue;
    out += "=\"";
    append_escaped(out, attribute.value, true);
    out += '"';
  }
  out += '>';
  // A void element that was given children by code is still written with them and with an end tag.
  if (is_void_element(node.tag) && node.children.empty()) return;
  write_inner(out, node);
  out += "</";
  out += node.tag;
  out += '>';
}

void write_inner(std::string& out, const Node& node) {
  bool raw = is_raw(node.tag);
  for (const auto& child : node.children) write_node(out, *child, raw);
}

void collect(std::string& out, const Node& node) {
  if (node.kind == NodeKind::text) {
    out += node.text;
    return;
  }
  for (const auto& child : node.children) collect(out, *child);
}

}  // namespace

std::string write_outer_html(const Node& node) {
  std::string out;
  write_node(out, node, false);
  return out;
}

std::string write_inner_html(const Node& node) {
  std::string out;
  write_inner(out, node);
  return out;
}

std::string collect_text(const Node& node) {
  std::string out;
  collect(out, node);
  return out;
}

}  // namespace engine::dom
