#include <string>

#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "engine/testing/test_page.h"
#include "layout/box_style.h"
#include "layout/inline_flow.h"
#include "layout/tree_geometry.h"

namespace engine::testing {
namespace {

std::string label(const dom::Node& node) {
  std::string out = node.tag;
  if (const dom::Attribute* id = node.find_attribute("id")) out += "#" + id->value;
  if (const dom::Attribute* cls = node.find_attribute("class")) {
    std::string value = cls->value;
    for (char& c : value) c = c == ' ' ? '.' : c;
    if (!value.empty()) out += "." + value;
  }
  return out;
}

void dump(std::string& out, layout::PageLayout& page_layout, const dom::Node& node, int depth) {
  const auto* data = layout::layout_of(node);
  if (!node.is_element() || !data || !data->has_box || layout::role_of(node) == layout::BoxRole::none) return;
  auto box = page_layout.box(dom::Element(std::const_pointer_cast<dom::Node>(node.shared_from_this())),
                             layout::BoxArea::border, layout::Origin::root);
  if (!box) return;
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + label(node) + " " + std::to_string(box->x) +
         "," + std::to_string(box->y) + " " + std::to_string(box->width) + "x" + std::to_string(box->height);
  int lines = 0;
  for (const auto& flow : data->flows) lines += flow->line_count();
  if (lines > 0) out += " lines=" + std::to_string(lines);
  out += "\n";
  for (const auto& child : node.children) dump(out, page_layout, *child, depth + 1);
}

}  // namespace

std::string dump_layout(layout::PageLayout& page_layout) {
  page_layout.update();
  std::string out;
  if (const dom::Node* root = page_layout.view().root().node()) dump(out, page_layout, *root, 0);
  return out;
}

// Under LeakSanitizer: fontconfig keeps the character sets and patterns of
// the fonts it scanned in process-wide stores that only FcFini frees, which a
// program sharing fontconfig with Pango cannot call. Only memory fontconfig
// itself allocated is matched (the default unwinder stops inside it).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

bool pin_test_fonts() {
  static const bool pinned = layout::FontSystem::shared().pin_files(layout::FontSystem::noto_cjk_files());
  return pinned && !layout::FontSystem::noto_cjk_files().empty();
}

}  // namespace engine::testing
