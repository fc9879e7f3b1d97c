/*
 * Draws a laid-out page through cairo: the root's box tree, then the collected layers, the shown
 * popups and last the tooltip, so what comes later covers what came before. For one box the order
 * is background and borders, content or control parts, inline backgrounds, text, then child boxes,
 * which go through the same routine. The origin handed down is the box's border corner, and the
 * box's scroll offset is taken off for what lies inside it. The cairo clip is shared state: scroll
 * containers narrow it, and it decides which children are visited.
 */
#include "paint/painter.h"

#include <pango/pangocairo.h>

#include "engine/controls/controls.h"
#include "engine/page/page_view.h"
#include "engine/paint/render.h"
#include "layout/box_style.h"
#include "layout/child_index.h"
#include "layout/image_cache.h"
#include "layout/inline_flow.h"
#include "layout/paint_order.h"
#include "layout/pango_context.h"
#include "layout/tree_geometry.h"
#include "paint/animations.h"
#include "paint/box_decoration.h"
#include "paint/control_looks.h"
#include "paint/image_paint.h"
#include "paint/shapes.h"
#include "paint/text_extras.h"

namespace engine::paint {
namespace {

using layout::BoxRole;
using layout::Point;
using layout::Rect;
using P = css::Property;

// Cairo hands over the PNG in pieces, in order, so each piece is added to the end of the string
// behind the closure pointer.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The layout and the cairo context are borrowed, with no reference taken, so both must outlive the
// painter.
Painter::Painter(layout::PageLayout& layout, cairo_t* cr, const Rect& area)
    : layout_(layout), cr_(cr), area_(area) {}

void Painter::paint() {
  // Brings the layout up to date before the geometry below is read.
  layout_.update();
  dom::Node* root = layout_.view().root().node();
  // Without a root that has a box nothing is drawn, and the layout is not marked as painted.
  if (!root || !layout::has_box_chain(*root)) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, area_.x, area_.y, area_.width, area_.height);
  // This clip also holds for layers, popups and tooltip, and visible_area() reads it back to skip
  // hidden boxes.
  cairo_clip(cr_);
  // The root's own scrolling moves everything below it, overlays included.
  paint_box(*root, layout::origin_of(*root));
  for (dom::Node* layer : layout::collect_layers(*root)) {
    // Saved per layer, so that one layer's clip does not narrow the next one's.
    cairo_save(cr_);
    if (auto clip = layout::clip_of(*layer)) {
      cairo_rectangle(cr_, clip->x, clip->y, clip->width, clip->height);
      cairo_clip(cr_);
    }
    paint_box(*layer, layout::origin_of(*layer));
    cairo_restore(cr_);
  }
  // Popups get no clip of their own, so they may reach beyond the element they belong to, up to
  // the painted area.
  for (dom::Node* popup : layout::popup_boxes(layout_.view().shown_popups()))
    paint_box(*popup, layout::origin_of(*popup));
  if (const auto* tip = layout_.view().tooltip())
    paint_tooltip(cr_, layout::pango_context(layout_.fonts()), *tip, layout_.viewport());
  cairo_restore(cr_);
  layout_.set_painted();
}

// The origin is where the border box starts in view coordinates, with the scrolling of the boxes
// around it already taken off.
void Painter::paint_box(dom::Node& node, Point origin) {
  layout_.settle(node);  // a row of a long list laid out when it first shows
  const auto& data = *layout::layout_of(node);
  const auto& style = layout::style_of_node(node);
  double opacity = painted_opacity(layout_.view(), node, style);
  // A fully transparent box takes its whole subtree with it.
  if (opacity <= 0) return;
  // The subtree is drawn into a group and blended once. At opacity 0.5, two overlapping black
  // children then give 0.5 in the overlap instead of 0.75.
  if (opacity < 1) cairo_push_group(cr_);
  bool drawn = paint_own(node, data, origin);
  bool clips = layout::is_scroll_container(style);
  // The clip follows the padding box, so scrolled content cannot run over the borders drawn by
  // paint_own().
  Rect client = data.padding_rect().translated(origin.x, origin.y);
  if (clips) {
    cairo_save(cr_);
    cairo_rectangle(cr_, client.x, client.y, client.width, client.height);
    cairo_clip(cr_);
  }
  // Content laid out at y 50 in a box at y 100, scrolled by 30, shows at 120.
  Point inner{origin.x - data.scroll.x, origin.y - data.scroll.y};
  // Inline boxes live in the box's flows: a box without any (a list of rows) has none to look for.
  for (std::size_t i = 0; !data.flows.empty() && i < node.children.size(); ++i) {
    auto& child = node.children[i];
    if (child->is_element() && layout::role_of(*child) == BoxRole::inline_box)
      paint_inline_backgrounds(*child, inner);
  }
  // A hidden box drops its own text, but its children are still visited because they may be
  // visible themselves. They get the unscrolled origin, since paint_children() takes the scroll
  // off itself.
  if (style.visibility() == "visible" && !drawn) paint_flows(node, data, inner);
  paint_children(node, data, origin);
  if (clips) {
    // The content clip ends before the thumb is drawn, and the thumb comes after the children so
    // that it lies on top of them.
    cairo_restore(cr_);
    std::string_view overflow = style.keyword(P::overflow_y);
    if (overflow == "auto" || overflow == "scroll")
      paint_scroll_thumb(cr_, client, data.extent.height, data.scroll.y);
  }
  // Pairs with the push above; a return added between the two would leave the group open.
  if (opacity < 1) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, opacity);
  }
}

// The element's draw handlers may draw its content instead: then only its
// background and borders are the painter's. True when a handler drew.
bool Painter::paint_own(dom::Node& node, const layout::LayoutData& data, Point origin) {
  const auto& style = layout::style_of_node(node);
  // False here means that no handler drew; paint_box() tests visibility again before drawing text.
  if (style.visibility() != "visible") return false;
  Rect border{origin.x, origin.y, data.rect.width, data.rect.height};
  paint_background(cr_, style, border, layout_.images());
  paint_borders(cr_, style, border, data.border);
  Rect content = data.content_rect().translated(origin.x, origin.y);
  events::DrawEvent draw{events::kDrawContent, cr_, content.x, content.y, content.width, content.height};
  // Keeps colour, clip or transform changes made by a handler out of the painting that follows.
  cairo_save(cr_);
  bool drawn = layout_.view().draw(dom::Element(node.shared_from_this()), draw);
  cairo_restore(cr_);
  // Also skips the outline, focus ring and list marker, and makes paint_box() leave out the text;
  // child boxes are still painted.
  if (drawn) return true;
  if (layout::shows_source_image(node)) paint_source_image(cr_, layout_, node, content);
  PangoContext* context = layout::pango_context(layout_.fonts());
  paint_control(cr_, context, node, content);
  paint_hint(cr_, context, node, content);
  paint_busy_bar(cr_, layout_.view(), node, content);
  paint_outline(cr_, style, border);
  paint_focus_ring(cr_, node, border);
  if (node.tag == "li") {
    // Without text of its own the item's marker sits one font size below the content top: 40 plus
    // 16 gives 56. Otherwise it shares the baseline of the first line.
    int baseline = content.y + style.font_size_px();
    if (!data.flows.empty() && !data.flows.front()->empty())
      baseline = origin.y + data.flows.front()->top() + data.flows.front()->first_baseline();
    paint_list_marker(cr_, context, node, content, baseline);
  }
  return false;
}

void Painter::paint_children(dom::Node& node, const layout::LayoutData& data, Point origin) {
  Rect visible = visible_area();
  // Moves the visible band into the box's own coordinates: with the view's top at 0, a box at y
  // -500 scrolled by 200 starts showing at 700.
  int top = visible.y - origin.y + data.scroll.y;
  auto [first, last] = layout::children_between(node, data, top, top + visible.height);
  for (std::size_t i = first; i < last; ++i) {
    auto& child = node.children[i];
    const auto* child_data = layout::layout_of(*child);
    // Out-of-flow children are left to the separate layer pass in paint().
    if (!child->is_element() || !child_data || !child_data->has_box || layout::is_out_of_flow(*child))
      continue;
    BoxRole role = layout::role_of(*child);
    if (role == BoxRole::none) continue;
    Point child_origin{origin.x + child_data->rect.x - data.scroll.x,
                       origin.y + child_data->rect.y - data.scroll.y};
    // The enclosing block has already drawn this box's backgrounds and text, so it is just walked
    // through.
    if (role == BoxRole::inline_box) {
      paint_children(*child, *child_data, child_origin);  // the boxes standing in its text
      continue;
    }
    // Boxes wholly outside what can show (a long list's hidden rows) are skipped.
    Rect bounds{child_origin.x, child_origin.y, child_data->rect.width, child_data->rect.height};
    // Content may stick out of its box: one 20 high with an extent of 300 is still painted when
    // just the lower part of that content is in view.
    Rect overflow{child_origin.x + child_data->border.left, child_origin.y + child_data->border.top,
                  child_data->extent.width, child_data->extent.height};
    if (!bounds.united(overflow).intersected(visible).empty()) paint_box(*child, child_origin);
  }
}

// Clip edges may be fractions; the extra 1 keeps the far one inside: 0 to 100.5 gives a width of
// 101.
Rect Painter::visible_area() const {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return Rect{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1) + 1,
              static_cast<int>(y2 - y1) + 1};
}

void Painter::paint_flows(const dom::Node& node, const layout::LayoutData& data, Point origin) {
  auto selection =
      controls::htmlarea_selection(dom::Element(std::const_pointer_cast<dom::Node>(node.shared_from_this())));
  for (std::size_t i = 0; i < data.flows.size(); ++i) {
    const auto& flow = *data.flows[i];
    if (flow.empty()) continue;
    // The flow's top already counts from the border edge, while its x offset needs border and
    // padding added.
    double x = origin.x + data.border.left + data.padding.left + flow.x_offset();
    double y = origin.y + flow.top();
    // The highlight goes first so that the glyphs stay on top of it.
    if (selection)
      paint_selected_range(cr_, flow.pango(), x, y, selected_bytes(*selection, i, flow.text().size()));
    cairo_move_to(cr_, x, y);
    // Black is the starting colour; colour attributes inside the Pango layout take precedence over
    // it.
    cairo_set_source_rgb(cr_, 0, 0, 0);
    pango_cairo_show_layout(cr_, flow.pango());
  }
}

// Fragments are measured from the block that holds the text, so nested inline boxes get the same
// origin. The outer box is painted before the inner ones, which then lie over it.
void Painter::paint_inline_backgrounds(dom::Node& inline_node, Point block_origin) {
  const auto* data = layout::layout_of(inline_node);
  if (!data || !data->has_box) return;
  const auto& style = layout::style_of_node(inline_node);
  if (style.visibility() == "visible") {
    // A box broken over lines has its left side on the first piece and its right on the last.
    for (std::size_t i = 0; i < data->fragments.size(); ++i) {
      Rect piece = data->fragments[i].translated(block_origin.x, block_origin.y);
      paint_background(cr_, style, piece, layout_.images());
      layout::Edges sides = data->border;
      // Of three pieces the first keeps its left side, the second neither side and the third its
      // right; top and bottom stay on all of them.
      if (i > 0) sides.left = 0;
      if (i + 1 < data->fragments.size()) sides.right = 0;
      paint_borders(cr_, style, piece, sides);
    }
  }
  for (auto& child : inline_node.children) {
    if (child->is_element() && layout::role_of(*child) == BoxRole::inline_box)
      paint_inline_backgrounds(*child, block_origin);
  }
}

void paint_page(layout::PageLayout& layout, cairo_t* cr, const layout::Rect& area) {
  Painter(layout, cr, area).paint();
}

// Gives an empty string for a size of zero or less and when encoding fails. The view keeps the new
// viewport afterwards.
std::string render_to_png(page::PageView& view, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  auto& layout = view.layout();
  layout.set_viewport({width, height});
  layout.update();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // A new ARGB surface is transparent; the white fill gives the page an opaque ground.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  paint_page(layout, cr, {0, 0, width, height});
  cairo_destroy(cr);
  std::string png;
  // Drops the bytes of a half-written image. A surface that could not be created also ends here,
  // because cairo reports its error on writing.
  if (cairo_surface_write_to_png_stream(surface, append_bytes, &png) != CAIRO_STATUS_SUCCESS) png.clear();
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace engine::paint
