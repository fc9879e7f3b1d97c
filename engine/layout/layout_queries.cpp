/*
 * Answers questions about laid-out boxes: where they stand, what lies under a point, how far they
 * scroll and how small the page can get. The public calls run update() first, directly or through
 * box(), so they read current numbers. Queries about an element then check that it belongs to this
 * view's document and use settle_path to lay out deferred content on the way down to it. Scrolling
 * also writes: it stores a clamped position and has the absolutely placed boxes placed again.
 */
#include <algorithm>

#include "engine/controls/controls.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "layout/box_layout.h"
#include "layout/box_style.h"
#include "layout/editor_text.h"
#include "layout/hit_test.h"
#include "layout/image_cache.h"
#include "layout/inline_flow.h"
#include "layout/paint_order.h"
#include "layout/pango_context.h"
#include "layout/tree_geometry.h"

namespace engine::layout {
namespace {

// Gives the area in the box's own coordinates, with the border box's corner at 0,0: a left margin
// of 10 makes the margin area start at x = -10. box() then moves it to where the node stands.
Rect area_of(const LayoutData& data, BoxArea area) {
  Rect border{0, 0, data.rect.width, data.rect.height};
  switch (area) {
    case BoxArea::content:
      return data.content_rect();
    case BoxArea::padding:
      return data.padding_rect();
    case BoxArea::border:
      return border;
    case BoxArea::margin:
      return grow(border, data.margin);
  }
  return border;
}

bool in_page(const dom::Element& element, const page::PageView& view) {
  return element.node() && element.is_inside_document() && element.document() == view.document();
}

}  // namespace

std::optional<Rect> PageLayout::box(const dom::Element& element, BoxArea area, Origin origin) {
  update();
  // Settling comes before the chain test because it can lay out boxes that has_box_chain and
  // origin_of then read.
  if (!in_page(element, view_) || !settle_path(*element.node()) || !has_box_chain(*element.node()))
    return std::nullopt;
  dom::Node& node = *element.node();
  Point o = origin_of(node);
  // Positions carry every scroll already; root coordinates take the root's own back out.
  if (origin == Origin::root && node.parent) {
    if (const LayoutData* root = layout_of(*view_.root().node())) {
      o.x += root->scroll.x;
      o.y += root->scroll.y;
    }
  }
  return area_of(*layout_of(node), area).translated(o.x, o.y);
}

bool PageLayout::is_on_screen(const dom::Element& element) {
  auto border = box(element, BoxArea::border, Origin::view);
  if (!border || !css::is_visible(element)) return false;
  Rect shown = border->intersected({0, 0, viewport_.width, viewport_.height});
  if (auto clip = clip_of(*element.node())) shown = shown.intersected(*clip);
  return !shown.empty();
}

// The result of settle_path is ignored here, so a node without a box still reports the position it
// keeps, or 0,0 when it has no layout data.
Point PageLayout::scroll_position(const dom::Element& element) {
  update();
  if (!in_page(element, view_)) return {};
  settle_path(*element.node());  // a row's own scrolling is kept within what it holds
  const LayoutData* data = layout_of(*element.node());
  return data ? data->scroll : Point{};
}

Size PageLayout::scroll_extent(const dom::Element& element) {
  update();
  if (!in_page(element, view_)) return {};
  settle_path(*element.node());
  const LayoutData* data = layout_of(*element.node());
  return data ? data->extent : Size{};
}

void PageLayout::set_scroll_position(const dom::Element& element, Point position) {
  update();
  if (!in_page(element, view_) || !settle_path(*element.node()) || !has_box_chain(*element.node())) return;
  auto& data = element.node()->data<LayoutData>();
  Rect client = data.padding_rect();
  // With an extent of 500 and a client height of 200 the range is 0 to 300, so a request for 400
  // stores 300. The inner max keeps the upper bound from going below 0 when the content is smaller
  // than the box, which std::clamp does not allow.
  Point clamped{std::clamp(position.x, 0, std::max(0, data.extent.width - client.width)),
                std::clamp(position.y, 0, std::max(0, data.extent.height - client.height))};
  if (clamped == data.scroll) return;
  data.scroll = clamped;
  needs_paint_ = true;
  // Boxes placed against the scrolled content move with it.
  if (!absolutes_.empty()) {
    // Marks every known absolute box, whichever scroller it depends on. The update() below places
    // them at once, so a caller that reads positions next gets the moved ones.
    stale_ = true;
    for (auto& weak : absolutes_) {
      if (auto node = weak.lock()) node->data<LayoutData>().dirty = true;
    }
    update();
  }
}

void PageLayout::scroll_into_view(const dom::Element& element, bool to_top) {
  auto target = box(element, BoxArea::border, Origin::view);
  if (!target) return;
  // Works outwards from the nearest scroller, since each scroll moves the target within the
  // scrollers further out.
  for (dom::Node* n = element.node()->parent; n; n = n->parent) {
    if (!is_scroll_container(style_of_node(*n))) continue;
    auto& data = n->data<LayoutData>();
    Point o = origin_of(*n);
    Rect client = data.padding_rect().translated(o.x, o.y);
    Point scroll = data.scroll;
    int below = target->y - client.y;  // how far the target starts below the scroller's top
    // A target taller than the scroller is aligned at its top. Otherwise the smallest move is
    // made: a client area from 100 to 300 and a target from 350 to 400 scroll by 100.
    if (to_top || below < 0 || target->height > client.height) {
      scroll.y += below;
    } else if (target->bottom() > client.bottom()) {
      scroll.y += target->bottom() - client.bottom();
    }
    int right_of = target->x - client.x;
    if (right_of < 0)
      scroll.x += right_of;
    else if (target->right() > client.right() && target->width <= client.width)
      scroll.x += target->right() - client.right();
    // The position may have been clamped, so the target moves by the scroll that really happened,
    // not by the one asked for.
    Point before = data.scroll;
    set_scroll_position(dom::Element(n->shared_from_this()), scroll);
    target = target->translated(before.x - data.scroll.x, before.y - data.scroll.y);
  }
}

int PageLayout::min_width() {
  update();
  dom::Node* root = view_.root().node();
  if (!root) return 0;
  BoxLayout pass(pango_context(fonts_), [this](const dom::Node& n) { return natural_size(*images_, n); });
  // Margins are resolved against a width of 0, so percentage margins add nothing to the minimum.
  return pass.min_content(*root) + margins(style_of_node(*root), 0).horizontal();
}

int PageLayout::min_height(int width) {
  update();
  if (!view_.root().node()) return 0;
  // Lays the real tree out at the trial width with no height given, reads the result, then lays it
  // out again for the saved viewport. The trial pass sends no size events; sizes that come back to
  // their old values in the second pass send none either.
  Size saved = viewport_;
  viewport_ = {width, 0};
  lay_out_root(std::nullopt, false);
  const LayoutData& data = *layout_of(*view_.root().node());
  int height = data.rect.height + data.margin.vertical();
  viewport_ = saved;
  if (viewport_.width > 0)
    lay_out_root(viewport_.height > 0 ? std::optional<int>(viewport_.height) : std::nullopt, true);
  return height;
}

std::optional<std::size_t> PageLayout::editor_line_move(const dom::Element& editor, std::size_t position,
                                                        bool down) {
  const controls::TextModel* model = controls::text_model(editor);
  auto content = box(editor, BoxArea::content);
  if (!model || !content) return std::nullopt;
  EditorText text(pango_context(fonts_), *editor.node(), *model, content->width - 2 * kEditorInset);
  return text.line_move(position, down);
}

// A point that hits no box yields the root element; an empty element comes back only when the root
// is missing or has no layout data.
dom::Element PageLayout::hit_test(Point point) {
  update();
  dom::Node* root = view_.root().node();
  if (!root || !layout_of(*root)) return {};
  dom::Node* hit =
      hit_node(*root, point, popup_boxes(view_.shown_popups()), [this](dom::Node& node) { settle(node); });
  return dom::Element(hit ? hit->shared_from_this() : root->shared_from_this());
}

}  // namespace engine::layout
