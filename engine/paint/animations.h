#pragma once

#include <cairo.h>

#include "dom/node.h"
#include "engine/css/computed_style.h"
#include "engine/layout/geometry.h"

namespace engine::page {
class PageView;
}

namespace engine::paint {

// The opacity to paint an element with: its style's, reached step by step
// over the time `transition: opacity <duration>` names when the value
// changed since the element was last painted (a bubble fading in once the
// class that hid it goes).
double painted_opacity(page::PageView& view, dom::Node& node, const css::ComputedStyle& style);

// An element whose `animation` attribute is "on" (a busy progress bar)
// shows a block sliding across its content box; "off" shows nothing.
void paint_busy_bar(cairo_t* cr, page::PageView& view, dom::Node& node, const layout::Rect& content);

}  // namespace engine::paint
