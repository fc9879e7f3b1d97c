/*
 * Lays out a box and its subtree: from a constraint it settles the border-box size, positions the
 * children in a column or a row, and records how far the content reaches for scrolling. Runs of
 * neighbouring text and inline children share one InlineFlow, kept in the node's LayoutData so
 * that measuring and laying out can use the same shaped text. Widths go down the tree and heights
 * come back up, so each child is laid out before it is placed. Along the way the pass collects the
 * boxes it worked on in relaid and the absolutely positioned ones, which it does not place, in
 * absolutes.
 */
#include "layout/box_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/box_style.h"
#include "layout/child_index.h"
#include "layout/deferred_content.h"
#include "layout/text_style.h"

namespace engine::layout {
namespace {

using P = css::Property;

bool border_box_sizing(const css::ComputedStyle& style) {
  return style.keyword(P::box_sizing) == "border-box";
}

// White space that the parent's style collapses can be dropped where it would start a run. Text
// without a parent has no style to ask and counts as collapsible.
bool blank_collapsible(const dom::Node& text) {
  if (text.text.find_first_not_of(" \t\r\n\f") != std::string::npos) return false;
  return !text.parent || collapses_space(style_of_node(*text.parent));
}

// Negative weights become zero, so the running sum in share() cannot go backwards and no part
// comes out negative.
float flex_weight(const css::Length& length) { return is_flex(length) ? std::max(0.0F, length.value) : 0; }

// Shares `free` pixels by weight so that the parts add up exactly.
std::vector<int> share(int free, const std::vector<float>& weights) {
  float total = 0;
  for (float w : weights) total += w;
  std::vector<int> out(weights.size(), 0);
  // With no weights, or with the fixed parts already filling the line, every flexible part stays
  // 0.
  if (total <= 0 || free <= 0) return out;
  float running = 0;
  int given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    // Rounding the running total instead of each part keeps the sum exact: 10 pixels over weights
    // 1, 1, 1 reach 3, 7 and 10, which gives parts of 3, 4 and 3.
    int upto = static_cast<int>(std::lround(static_cast<float>(free) * running / total));
    out[i] = upto - given;
    given = upto;
  }
  return out;
}

int clamp_length(int value, const css::ComputedStyle& style, P min, P max, std::optional<int> base,
                 int edges) {
  // The value is a border-box size, so limits stated for the content box get the edges added
  // first. The minimum is applied after the maximum and wins when they conflict: 200 with max 100,
  // min 150 and edges of 20 becomes 120, then 170.
  int extra = border_box_sizing(style) ? 0 : edges;
  if (auto hi = resolve(style.length(max), base)) value = std::min(value, *hi + extra);
  if (auto lo = resolve(style.length(min), base)) value = std::max(value, *lo + extra);
  return std::max(value, 0);
}

void set_inline_geometry(dom::Node& element, const InlineFlow& flow, Point origin, dom::Node& block,
                         Point parent_origin) {
  // Fills in the box of an inline element from the fragments its flow produced. The fragments are
  // moved by the origin into the block's coordinates, while the rect, their union, is kept
  // relative to the enclosing inline element: a union at x 30 inside a parent at x 20 is stored as
  // 10. Nested inline elements get this union's corner as their parent origin.
  auto& data = element.data<LayoutData>();
  data.has_box = true;
  data.dirty = data.child_dirty = false;
  data.containing_block = &block;
  const auto& style = style_of_node(element);
  data.margin = margins(style, 0);
  data.border = borders(style);
  data.padding = paddings(style, 0);
  data.fragments = flow.fragments(element);
  Rect united;
  for (Rect& f : data.fragments) {
    f = f.translated(origin.x, origin.y);
    united = united.united(f);
  }
  // An element whose fragments have no area still gets a position, that of its first fragment.
  if (united.empty() && !data.fragments.empty()) united = data.fragments.front();
  data.rect = united.translated(-parent_origin.x, -parent_origin.y);
  for (auto& child : element.children) {
    if (child->is_element() && role_of(*child) == BoxRole::inline_box)
      set_inline_geometry(*child, flow, origin, block, {united.x, united.y});
  }
}

// Where a node's parent stands in the block, when the parent is an inline
// element: boxes inside inline elements are kept relative to them.
Point parent_offset(const dom::Node& node, const dom::Node& block) {
  // Adds up the relative rects of the inline ancestors below the block. They must have been set by
  // set_inline_geometry() in this pass, or the sum uses old positions.
  Point p;
  for (const dom::Node* n = node.parent; n && n != &block; n = n->parent) {
    const auto& rect = n->find_data<LayoutData>()->rect;
    p.x += rect.x;
    p.y += rect.y;
  }
  return p;
}

}  // namespace

// One step along the flow of a box: either a block child or a run of inline content. The fill
// units stay 0 unless the style asks for a share of the free room.
struct BoxLayout::Item {
  dom::Node* node = nullptr;  // a block child, or null for an inline flow
  int flow = -1;
  std::vector<dom::Node*> run;
  Edges margin;
  Size size;
  float weight = 0;                           // fill units of the size along the flow
  float margin_before = 0, margin_after = 0;  // fill units of the margins along the flow
};

BoxLayout::BoxLayout(PangoContext* context, NaturalSize natural_size)
    : context_(context), natural_size_(std::move(natural_size)) {}

// Cuts the children into block items and inline runs. The nth run takes the nth kept flow, so
// intrinsic(), which may have created those flows, has to cut the runs by the same rules.
std::vector<BoxLayout::Item> BoxLayout::items_of(dom::Node& node, LayoutData& data) {
  std::vector<Item> items;
  Item run;
  bool run_has_content = false;
  // A box laid out again for a new constraint, or measured just before, keeps its shaped text.
  std::size_t flows = 0;
  if (!data.flows_fresh) data.flows.clear();
  auto close_run = [&] {
    if (run_has_content) {
      run.flow = static_cast<int>(flows);
      if (flows == data.flows.size())
        data.flows.push_back(std::make_unique<InlineFlow>(context_, node, run.run));
      ++flows;
      items.push_back(std::move(run));
    }
    run = Item{};
    run_has_content = false;
  };
  for (auto& child : node.children) {
    switch (role_of(*child)) {
      case BoxRole::none:
        // A child that is not displayed loses its box, so one left from an earlier pass does not
        // linger.
        child->data<LayoutData>().has_box = false;
        break;
      case BoxRole::absolute:
        absolutes.push_back(child.get());
        break;
      case BoxRole::text:
        // A blank at the start of a run is skipped, so the white space between two blocks in the
        // markup does not become a line of its own.
        if (!run_has_content && blank_collapsible(*child)) break;
        run.run.push_back(child.get());
        run_has_content = true;
        break;
      case BoxRole::inline_box:
      case BoxRole::atomic:
        run.run.push_back(child.get());
        run_has_content = true;
        break;
      case BoxRole::block: {
        close_run();
        Item block;
        block.node = child.get();
        items.push_back(std::move(block));
        break;
      }
    }
  }
  close_run();
  // Flows left over from a time with more runs are dropped, which keeps the item indexes and the
  // flow list in step.
  data.flows.resize(flows);
  data.flows_fresh = true;
  return items;
}

// The constraint carries the border-box width, the base for percentages, an optional forced
// border-box height and the base for percentage heights. The result is the border-box size without
// margins; the position is left to the caller through place().
Size BoxLayout::layout(dom::Node& node, const Constraint& constraint, bool may_defer) {
  auto& data = node.data<LayoutData>();
  // A clean box asked the same question again answers from its stored size, without descending and
  // without entering relaid. This makes a pass cheap where nothing changed.
  if (data.has_box && !data.dirty && !data.child_dirty && data.constraint == constraint)
    return {data.rect.width, data.rect.height};
  relaid.push_back(&node);
  const auto& style = style_of_node(node);
  data.has_box = true;
  data.border = borders(style);
  data.padding = paddings(style, constraint.base_width);
  Edges edges{data.border.top + data.padding.top, data.border.right + data.padding.right,
              data.border.bottom + data.padding.bottom, data.border.left + data.padding.left};
  std::optional<Size> natural = natural_size_(node);
  // The height is sought in order: forced by the parent, given by the style, natural for a
  // built-in control. If none applies it stays open and follows from the content below.
  std::optional<int> own_height = constraint.height;
  if (!own_height) {
    if (auto h = resolve(style.length(P::height), constraint.percent_height))
      own_height = *h + (border_box_sizing(style) ? 0 : edges.vertical());
    else if (natural && is_auto(style.length(P::height)))
      own_height = natural->height + edges.vertical();
  }
  if (own_height)
    own_height = clamp_length(*own_height, style, P::min_height, P::max_height, constraint.percent_height,
                              edges.vertical());
  // Waiting is possible just when the height is known without looking at the content; otherwise
  // the siblings below could not be placed.
  if (may_defer && own_height && !natural && content_can_wait(node))
    return defer(data, constraint, *own_height);
  data.deferred = false;
  int content_width = std::max(0, constraint.width - edges.horizontal());
  std::optional<int> content_height;
  if (own_height) content_height = std::max(0, *own_height - edges.vertical());
  // Built-in controls draw their own content; their children take no room.
  auto items = natural ? std::vector<Item>{} : items_of(node, data);
  if (natural) {
    for (auto& child : node.children) {  // a drop-down's list still shows when open
      if (role_of(*child) == BoxRole::absolute) absolutes.push_back(child.get());
    }
  }
  if (items.empty()) data.flows.clear();
  int used = is_horizontal_flow(style) ? stand_side_by_side(node, data, items, content_width, content_height)
                                       : stack_vertically(node, data, items, content_width, content_height);
  // A height taken from the content gets the edges added and then the same limits: 80 of content
  // with edges of 12 makes 92 before min- and max-height.
  int height = own_height.value_or(clamp_length(used + edges.vertical(), style, P::min_height, P::max_height,
                                                constraint.percent_height, edges.vertical()));
  data.rect.width = constraint.width;
  data.rect.height = height;
  // Comes after the size is stored and the children are placed, because the extent is measured
  // from both.
  record_extent(data, items);
  index_children(node, data);
  data.dirty = data.child_dirty = false;
  data.constraint = constraint;
  return {data.rect.width, height};
}

// The row keeps its size and its place; its content waits until
// PageLayout::settle() lays it out. Until something in it changes, a pass
// passes over it like over a clean box.
Size BoxLayout::defer(LayoutData& data, const Constraint& constraint, int height) {
  data.rect.width = constraint.width;
  data.rect.height = height;
  Rect client = data.padding_rect();
  // Nothing is known of the content yet, so the extent is just the visible area.
  data.extent = {client.width, client.height};
  // Flows made stale by a change of the content point at the old nodes.
  if (!data.flows_fresh) data.flows.clear();
  data.layers_below = false;
  data.deferred = true;
  data.dirty = data.child_dirty = false;
  data.constraint = constraint;
  return {constraint.width, height};
}

// Returns the border-box width of a child. A resolvable width comes first, then a control's
// natural width, then shrinking to the content for atomic boxes; other boxes fill the room less
// their margins. In 300 available pixels with side margins of 10, an auto block gets 280, while a
// content-box width of 100 with edges of 12 gives 112.
int BoxLayout::child_width(dom::Node& child, int available, const Edges& margin) {
  const auto& style = style_of_node(child);
  Edges edges = borders(style);
  Edges pad = paddings(style, available);
  int extra = edges.horizontal() + pad.horizontal();
  css::Length length = style.length(P::width);
  int width = 0;
  if (auto w = resolve(length, available)) {
    width = *w + (border_box_sizing(style) ? 0 : extra);
  } else if (auto natural = natural_size_(child); natural && is_auto(length)) {
    width = natural->width + extra;
  } else if (role_of(child) == BoxRole::atomic && !is_flex(length)) {
    width = shrink_to_fit(child, available - margin.horizontal());
  } else {
    width = available - margin.horizontal();
  }
  return clamp_length(width, style, P::min_width, P::max_width, available, extra);
}

int BoxLayout::shrink_to_fit(dom::Node& node, int available) {
  int widest = max_content(node);
  if (widest <= available) return widest;  // fits unbroken: the narrowest form is not needed
  // With 250 available, content between 150 and 400 wide gets 250. With 100 available it gets 150
  // and sticks out, as it cannot be narrower than its smallest form.
  return std::max(min_content(node), available);
}

// Sizes a box that sits in a line of text and returns its margin box, the room the line must
// reserve. The margin is stored because place_flow() needs it later to find the border box. No
// heights are passed, so the box's own style or content decides.
Size BoxLayout::layout_atomic(dom::Node& child, int available) {
  const auto& style = style_of_node(child);
  Edges margin = margins(style, available);
  child.data<LayoutData>().margin = margin;
  int width = child_width(child, available, margin);
  Size size = layout(child, {width, available, std::nullopt, std::nullopt});
  return {size.width + margin.horizontal(), size.height + margin.vertical()};
}

void BoxLayout::place(dom::Node& child, int x, int y) {
  auto& data = child.data<LayoutData>();
  const auto& style = style_of_node(child);
  // Relative positioning moves just this box: callers advance by their own running position, so
  // the siblings stay where they were. When both sides are given, left wins over right and top
  // over bottom.
  if (style.keyword(P::position) == "relative") {
    int base = data.constraint ? data.constraint->base_width : 0;
    if (auto left = resolve(style.length(P::left), base))
      x += *left;
    else if (auto right = resolve(style.length(P::right), base))
      x -= *right;
    if (auto top = resolve(style.length(P::top), std::nullopt))
      y += *top;
    else if (auto bottom = resolve(style.length(P::bottom), std::nullopt))
      y -= *bottom;
  }
  data.rect.x = x;
  data.rect.y = y;
}

// Works in three passes: size everything that does not fill, share the remaining height among the
// flexible parts, then place from top to bottom. Returns the content height used, margins
// included.
int BoxLayout::stack_vertically(dom::Node& node, LayoutData& data, std::vector<Item>& items, int width,
                                std::optional<int> height) {
  int fixed = 0;
  std::vector<float> weights;
  // Letting content wait is offered to the children of long lists alone.
  bool list = node.children.size() >= kLongList;
  for (Item& item : items) {
    if (!item.node) {
      auto& flow = *data.flows[static_cast<std::size_t>(item.flow)];
      flow.layout(width, [&](dom::Node& atomic) { return layout_atomic(atomic, width); });
      item.size = {width, flow.height()};
      fixed += item.size.height;
      continue;
    }
    const auto& style = style_of_node(*item.node);
    item.margin = margins(style, width);
    item.node->data<LayoutData>().margin = item.margin;
    item.size.width = child_width(*item.node, width, item.margin);
    fixed += item.margin.vertical();
    // Without a known height there is nothing to share, so the weights stay 0 and such children
    // are laid out by their content in this first pass.
    if (height) {
      item.weight = flex_weight(style.length(P::height));
      item.margin_before = flex_weight(style.length(P::margin_top));
      item.margin_after = flex_weight(style.length(P::margin_bottom));
    }
    // The height of a filling child is unknown until the fixed parts are summed, so its layout
    // waits for the second pass.
    if (item.weight > 0) continue;
    item.size.height = layout(*item.node, {item.size.width, width, std::nullopt, height}, list).height;
    fixed += item.size.height;
  }
  if (height) {
    for (Item& item : items)
      weights.insert(weights.end(), {item.margin_before, item.weight, item.margin_after});
    // Each item has three weights in a row: margin before, size, margin after. With a height of
    // 100 and 40 fixed, children weighing 1 and 2 get 20 and 40 of the remaining 60.
    auto parts = share(*height - fixed, weights);
    for (std::size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      item.margin.top += parts[3 * i];
      item.margin.bottom += parts[3 * i + 2];
      if (item.weight <= 0) continue;
      const auto& style = style_of_node(*item.node);
      int want = clamp_length(parts[3 * i + 1], style, P::min_height, P::max_height, height, 0);
      item.size.height = layout(*item.node, {item.size.width, width, want, height}, list).height;
    }
  }
  int y = data.border.top + data.padding.top;
  int left = data.border.left + data.padding.left;
  for (Item& item : items) {
    if (!item.node) {
      auto& flow = *data.flows[static_cast<std::size_t>(item.flow)];
      // The flow remembers its top because record_extent() reads it afterwards.
      flow.set_top(y);
      place_flow(node, flow, item.run, {left, y});
      y += item.size.height;
      continue;
    }
    y += item.margin.top;
    int x = left + item.margin.left;
    const auto& style = style_of_node(*item.node);
    // Auto margins on both sides center the box: 100 wide in 300 starts 100 from the left. A box
    // wider than the room starts at the left edge rather than at a negative offset.
    if (is_auto(style.length(P::margin_left)) && is_auto(style.length(P::margin_right)) &&
        style.length(P::margin_left).unit == css::Length::Unit::automatic)
      x = left + std::max(0, (width - item.size.width) / 2);
    place(*item.node, x, y);
    y += item.size.height + item.margin.bottom;
  }
  return y - data.border.top - data.padding.top;
}

// Settles all widths before any final layout, since heights depend on them: fixed widths first,
// then boxes as wide as their content, and last the shares of what remains. Returns the height of
// the tallest item with its margins.
int BoxLayout::stand_side_by_side(dom::Node& node, LayoutData& data, std::vector<Item>& items, int width,
                                  std::optional<int> height) {
  int fixed = 0;
  std::vector<float> weights;
  std::vector<Item*> fitting;
  for (Item& item : items) {
    if (!item.node) {
      // Text directly in a row takes its unwrapped width, and is laid out at that same width
      // below.
      item.size.width = flow_intrinsic(*data.flows[static_cast<std::size_t>(item.flow)], node, false);
      fixed += item.size.width;
      continue;
    }
    const auto& style = style_of_node(*item.node);
    item.margin = margins(style, width);
    item.node->data<LayoutData>().margin = item.margin;
    item.weight = flex_weight(style.length(P::width));
    item.margin_before = flex_weight(style.length(P::margin_left));
    item.margin_after = flex_weight(style.length(P::margin_right));
    fixed += item.margin.horizontal();
    if (item.weight > 0) continue;
    // Boxes sized by their content are held back until the fixed widths and margins of the whole
    // row are known, including those of later siblings.
    if (is_auto(style.length(P::width)) && !natural_size_(*item.node)) {
      fitting.push_back(&item);
      continue;
    }
    item.size.width = child_width(*item.node, width, item.margin);
    fixed += item.size.width;
  }
  fit_to_room(fitting, width, width - fixed);
  // Counting these widths as fixed leaves the true remainder to share: in a row of 500 with 100
  // fixed and a text box of 150, the flexible parts divide 250.
  for (Item* item : fitting) fixed += item->size.width;
  for (Item& item : items)
    weights.insert(weights.end(), {item.margin_before, item.weight, item.margin_after});
  auto parts = share(width - fixed, weights);
  int tallest = 0;
  bool list = node.children.size() >= kLongList;
  int x = data.border.left + data.padding.left;
  int top = data.border.top + data.padding.top;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    item.margin.left += parts[3 * i];
    item.margin.right += parts[3 * i + 2];
    x += item.margin.left;
    if (!item.node) {
      auto& flow = *data.flows[static_cast<std::size_t>(item.flow)];
      flow.layout(item.size.width, [&](dom::Node& atomic) { return layout_atomic(atomic, item.size.width); });
      flow.set_top(top);
      place_flow(node, flow, item.run, {x, top});
      item.size.height = flow.height();
    } else {
      const auto& style = style_of_node(*item.node);
      if (item.weight > 0)
        item.size.width = clamp_length(parts[3 * i + 1], style, P::min_width, P::max_width, width, 0);
      std::optional<int> fill;
      // Across the row there is nothing to divide, so any fill weight means the full height less
      // the margins: 50 with margins of 5 above and below gives 40.
      if (height && is_flex(style.length(P::height))) fill = std::max(0, *height - item.margin.vertical());
      item.size.height = layout(*item.node, {item.size.width, width, fill, height}, list).height;
      place(*item.node, x, top + item.margin.top);
    }
    tallest = std::max(tallest, item.size.height + item.margin.vertical());
    x += item.size.width + item.margin.right;
  }
  return tallest;
}

// Boxes as wide as their content beside the others in `room` (the row less
// the boxes of fixed size and every margin): each as wide as its text, or
// wrapped to the room when its text is wider; min- and max-width hold
// against the row. Two such boxes that each fit alone keep their width.
void BoxLayout::fit_to_room(const std::vector<Item*>& fitting, int row_width, int room) {
  // Each box is measured against the whole room, not a portion of it. With a room of 400, boxes of
  // 300 and 250 both keep their width and together exceed the row.
  for (Item* item : fitting) {
    const auto& style = style_of_node(*item->node);
    int extra = borders(style).horizontal() + paddings(style, row_width).horizontal();
    item->size.width = clamp_length(shrink_to_fit(*item->node, std::max(0, room)), style, P::min_width,
                                    P::max_width, row_width, extra);
  }
}

void BoxLayout::place_flow(dom::Node& block, const InlineFlow& flow, const std::vector<dom::Node*>& run,
                           Point origin) {
  // Inline elements come first: the atomic boxes below may sit inside them and are stored relative
  // to their rects through parent_offset().
  for (dom::Node* inline_node : run) {
    if (inline_node->is_element() && role_of(*inline_node) == BoxRole::inline_box)
      set_inline_geometry(*inline_node, flow, origin, block, {0, 0});
  }
  for (const auto& atomic : flow.atomics()) {
    // The flow positions the margin box, so the margin is added to reach the border box that
    // place() expects.
    auto& m = atomic.node->data<LayoutData>().margin;
    Point offset = parent_offset(*atomic.node, block);
    place(*atomic.node, origin.x + atomic.position.x + m.left - offset.x,
          origin.y + atomic.position.y + m.top - offset.y);
  }
}

// Measures how far the content reaches, relative to the padding box. Child rects count from the
// border box, so the border is subtracted: a right edge at 200 with padding 5 and border 1 gives
// 204. Shifts from relative positioning are included, as they are already in the rects.
void BoxLayout::record_extent(LayoutData& data, const std::vector<Item>& items) {
  int right = 0, bottom = 0;
  for (const Item& item : items) {
    if (item.node) {
      const auto& child = item.node->data<LayoutData>();
      right = std::max(right, child.rect.right() + item.margin.right);
      bottom = std::max(bottom, child.rect.bottom() + item.margin.bottom);
    } else {
      const auto& flow = *data.flows[static_cast<std::size_t>(item.flow)];
      right = std::max(right, data.border.left + data.padding.left + flow.widest_line());
      bottom = std::max(bottom, flow.top() + flow.height());
    }
  }
  data.extent = {std::max(right + data.padding.right - data.border.left, data.padding_rect().width),
                 std::max(bottom + data.padding.bottom - data.border.top, data.padding_rect().height)};
  // The extent is at least the padding rect, so the upper bound cannot be negative. An old scroll
  // position is pulled back when the content has shrunk.
  data.scroll.x = std::clamp(data.scroll.x, 0, data.extent.width - data.padding_rect().width);
  data.scroll.y = std::clamp(data.scroll.y, 0, data.extent.height - data.padding_rect().height);
}

int BoxLayout::min_content(dom::Node& node) {
  auto& data = node.data<LayoutData>();
  // A negative value means not measured. Changes that affect the width have to reset it, or the
  // old width is returned.
  if (data.min_content < 0) data.min_content = intrinsic(node, true);
  return data.min_content;
}

int BoxLayout::max_content(dom::Node& node) {
  auto& data = node.data<LayoutData>();
  if (data.max_content < 0) data.max_content = intrinsic(node, false);
  return data.max_content;
}

// Finds the border-box width the content asks for, at its narrowest or unbroken. A definite width
// or a control's natural width answers without looking at the children.
int BoxLayout::intrinsic(dom::Node& node, bool minimum) {
  const auto& style = style_of_node(node);
  int extra = borders(style).horizontal() + paddings(style, 0).horizontal();
  if (auto w = resolve(style.length(P::width), std::nullopt))
    return *w + (border_box_sizing(style) ? 0 : extra);
  if (auto natural = natural_size_(node)) return natural->width + extra;
  bool horizontal = is_horizontal_flow(style);
  int content = 0;
  std::vector<dom::Node*> run;
  // A box about to be laid out measures with the flows its layout will keep;
  // a clean one measures on copies, so what it paints stays as laid out.
  auto& data = node.data<LayoutData>();
  bool share = !data.has_box || data.dirty || data.child_dirty;
  if (share && !data.flows_fresh) data.flows.clear();
  std::size_t runs = 0;
  auto close_run = [&] {
    if (run.empty()) return;
    int w = 0;
    if (!share) {
      InlineFlow copy(context_, node, run);
      w = flow_intrinsic(copy, node, minimum);
    } else {
      if (runs == data.flows.size()) data.flows.push_back(std::make_unique<InlineFlow>(context_, node, run));
      w = flow_intrinsic(*data.flows[runs], node, minimum);
    }
    ++runs;
    // Neighbours in a row add up, while in a column the widest counts: 80 and 120 give 200 or 120.
    content = horizontal ? content + w : std::max(content, w);
    run.clear();
  };
  for (auto& child : node.children) {
    BoxRole role = role_of(*child);
    if (role == BoxRole::none || role == BoxRole::absolute) continue;
    if (role != BoxRole::block) {
      // Must match the run rules of items_of(), or the layout would pair a kept flow with the
      // wrong nodes.
      if (role != BoxRole::text || !run.empty() || !blank_collapsible(*child)) run.push_back(child.get());
      continue;
    }
    close_run();
    const auto& child_style = style_of_node(*child);
    int w = (minimum ? min_content(*child) : max_content(*child)) + margins(child_style, 0).horizontal();
    content = horizontal ? content + w : std::max(content, w);
  }
  close_run();
  if (share) {
    data.flows.resize(runs);
    // Tells the coming layout that these flows match the current children and can be reused.
    data.flows_fresh = true;
  }
  return clamp_length(content + extra, style, P::min_width, P::max_width, std::nullopt, extra);
}

int BoxLayout::flow_intrinsic(InlineFlow& flow, dom::Node& block, bool minimum) {
  bool wrap = wraps(style_of_node(block));
  // Width 0 forces a break wherever one is allowed and -1 sets no limit; text that may not wrap is
  // measured without a limit in both cases. Atomic boxes report their own intrinsic width, and
  // their height of 1 is a filler, as just the widest line is read. The flow is left laid out at
  // this trial width, so a real layout has to follow before it is painted.
  flow.layout(minimum && wrap ? 0 : -1, [&](dom::Node& atomic) {
    int margin = margins(style_of_node(atomic), 0).horizontal();
    return Size{(minimum ? min_content(atomic) : max_content(atomic)) + margin, 1};
  });
  return flow.widest_line();
}

}  // namespace engine::layout
