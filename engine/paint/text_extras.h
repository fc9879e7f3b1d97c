#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <utility>

#include "dom/node.h"
#include "engine/layout/geometry.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace engine::paint {

// An empty edit, password or plaintext box with a `novalue` attribute shows
// that text greyed where its own text would start.
void paint_hint(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& content);

// Bytes [first, second) of one flow's text, under a selection given in
// (flow, byte) positions; an empty range when the selection misses the flow.
using TextPoint = layout::PageLayout::TextPoint;
std::pair<int, int> selected_bytes(const std::pair<TextPoint, TextPoint>& selection, std::size_t flow,
                                   std::size_t length);
// The selection's highlight behind the lines of a laid-out text drawn at (x, y).
void paint_selected_range(cairo_t* cr, PangoLayout* text, double x, double y, std::pair<int, int> bytes);

// The tooltip box below and right of the pointer, moved inside the view.
void paint_tooltip(cairo_t* cr, PangoContext* context, const page::PageView::Tooltip& tip, layout::Size view);

}  // namespace engine::paint
