#pragma once

#include <string>

#include "engine/layout/geometry.h"

typedef struct _cairo cairo_t;

namespace engine::layout {
class PageLayout;
}
namespace engine::page {
class PageView;
}

namespace engine::paint {

// Paints the laid-out page into `cr`, whose origin is the view's top-left,
// in the painter's order: each box's background, border and built-in
// control look, then its text, then its children; overlays last by
// z-index. Only what intersects `area` (view coordinates) is drawn.
void paint_page(layout::PageLayout& layout, cairo_t* cr, const layout::Rect& area);

// Lays the view's page out at width x height and paints it on white into
// an image, with no display: the PNG file's bytes, empty on failure.
std::string render_to_png(page::PageView& view, int width, int height);

}  // namespace engine::paint
