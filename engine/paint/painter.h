#pragma once

#include <cairo.h>

#include "engine/layout/page_layout.h"
#include "layout/layout_data.h"

namespace engine::paint {

// One paint of a page: walks the boxes from the root in document order,
// then the overlays by z-index, each in view coordinates.
class Painter {
 public:
  Painter(layout::PageLayout& layout, cairo_t* cr, const layout::Rect& area);
  void paint();

 private:
  void paint_box(dom::Node& node, layout::Point origin);
  bool paint_own(dom::Node& node, const layout::LayoutData& data, layout::Point origin);
  void paint_children(dom::Node& node, const layout::LayoutData& data, layout::Point origin);
  void paint_flows(const dom::Node& node, const layout::LayoutData& data, layout::Point origin);
  void paint_inline_backgrounds(dom::Node& inline_node, layout::Point block_origin);
  layout::Rect visible_area() const;

  layout::PageLayout& layout_;
  cairo_t* cr_;
  layout::Rect area_;
};

}  // namespace engine::paint
