/*
 * Gives access to the text of laid-out inline content: the strings of a block's flows, and the
 * flow and byte offset nearest to a point. Both calls update the layout and then go through
 * laid_out(), which settles the path and yields null for elements without a box in this document.
 */
#include <pango/pango.h>

#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "layout/inline_flow.h"
#include "layout/tree_geometry.h"

namespace engine::layout {
namespace {

const LayoutData* laid_out(const dom::Element& element, PageLayout& layout) {
  dom::Node* node = element.node();
  if (!node || !element.is_inside_document() || element.document() != layout.view().document() ||
      !layout.settle_path(*node) || !has_box_chain(*node))
    return nullptr;
  return layout_of(*node);
}

}  // namespace

std::vector<std::string> PageLayout::flow_texts(const dom::Element& element) {
  update();
  std::vector<std::string> texts;
  if (const LayoutData* data = laid_out(element, *this))
    for (const auto& flow : data->flows) texts.push_back(flow->text());
  return texts;
}

// Flows stand where the painter draws them: below each other in the content box.
std::optional<PageLayout::TextPoint> PageLayout::text_point(const dom::Element& element, Point point) {
  update();
  const LayoutData* data = laid_out(element, *this);
  if (!data || data->flows.empty()) return std::nullopt;
  Point origin = origin_of(*element.node());
  // Both values take the scroll into account; y keeps border and padding, since it is compared
  // with top() directly.
  int x = point.x - (origin.x - data->scroll.x + data->border.left + data->padding.left);
  int y = point.y - (origin.y - data->scroll.y);
  // The last flow starting at or above y wins, and a point above them all takes the first.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < data->flows.size(); ++i) {
    if (data->flows[i]->top() <= y) chosen = i;
  }
  const InlineFlow& flow = *data->flows[chosen];
  int top = flow.top();
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(flow.pango(), (x - flow.x_offset()) * PANGO_SCALE, (y - top) * PANGO_SCALE, &index,
                           &trailing);
  const std::string& text = flow.text();
  // Pango counts `trailing` in characters but `index` in bytes, so each step skips one whole UTF-8
  // character.
  for (; trailing > 0 && index < static_cast<int>(text.size()); --trailing)
    index = static_cast<int>(g_utf8_next_char(text.data() + index) - text.data());
  return TextPoint{static_cast<int>(chosen), std::min(index, static_cast<int>(text.size()))};
}

}  // namespace engine::layout
