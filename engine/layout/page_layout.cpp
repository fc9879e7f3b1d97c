/*
 * Keeps the page's boxes in step with its tree and styles. Change notices mark nodes dirty and
 * schedule one update on the message loop; update() brings the view up to date, lays out from the
 * root, places absolute boxes and popups against the finished flow, and then reports changed
 * sizes. Deferred content is laid out by settle() when a query needs it, with its size events held
 * back for the next update. Node state lives in LayoutData, while the list of absolute boxes is
 * kept here across passes.
 */
#include "engine/layout/page_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/css/style_engine.h"
#include "engine/page/page_view.h"
#include "layout/box_layout.h"
#include "layout/box_style.h"
#include "layout/deferred_content.h"
#include "layout/image_cache.h"
#include "layout/pango_context.h"
#include "layout/tree_geometry.h"

namespace engine::layout {
namespace {

using P = css::Property;

int depth_of(const dom::Node& node) {
  int depth = 0;
  for (const dom::Node* n = node.parent; n; n = n->parent) ++depth;
  return depth;
}

}  // namespace

// The natural sizes of the replaced elements: images from their source,
// the built-in controls from the font (a plain box a line high).
std::optional<Size> natural_size(ImageCache& images, const dom::Node& node) {
  // No value means that the node has no natural size, which differs from the zero size given to an
  // image whose source is missing or whose size is not known.
  if (!node.is_element()) return std::nullopt;
  if (shows_source_image(node)) {
    const dom::Attribute* src = node.find_attribute("src");
    return src ? images.size(src->value).value_or(Size{}) : Size{};
  }
  if (node.tag != "input" && node.tag != "textarea" && node.tag != "select") return std::nullopt;
  const dom::Attribute* type = node.find_attribute("type");
  std::string_view kind = type ? std::string_view(type->value) : "text";
  if (kind == "checkbox" || kind == "radio") return Size{13, 13};
  if (node.tag == "input" && (kind == "button" || kind == "submit")) return std::nullopt;
  // A line is one and a half font sizes, rounded up: 15px gives 22.5, so 23, and a textarea is
  // then 200 by 69.
  int line = static_cast<int>(std::ceil(style_of_node(node).font_size_px() * 1.5F));
  return node.tag == "textarea" ? Size{200, line * 3} : Size{150, line};
}

// The callbacks handed to the view capture `this`, so the view must outlive this object and the
// destructor has to take them back. Posted tasks go through self_ instead, as they cannot be
// withdrawn.
PageLayout::PageLayout(page::PageView& view, FontSystem& fonts)
    : view_(view),
      fonts_(fonts),
      images_(std::make_unique<ImageCache>(view.resources())),
      self_(std::make_shared<PageLayout*>(this)) {
  listener_ = view_.add_change_listener([this](const page::ChangeNotice& notice) {
    on_notice(notice.element, notice.what, static_cast<int>(notice.impact));
  });
  // The view's wheel scrolling, scroll requests and popup placement use the boxes.
  view_.set_scroller({[this](const dom::Element& e) {
                        Point p = scroll_position(e);
                        return page::PageView::ScrollPoint{p.x, p.y};
                      },
                      [this](const dom::Element& e, page::PageView::ScrollPoint p) {
                        set_scroll_position(e, Point{p.x, p.y});
                      },
                      [this](const dom::Element& e, bool to_top) { scroll_into_view(e, to_top); }});
  view_.set_box_source([this](const dom::Element& e) {
    auto r = box(e);
    return r ? page::Rect{r->x, r->y, r->width, r->height} : page::Rect{};
  });
}

PageLayout::~PageLayout() {
  *self_ = nullptr;
  view_.set_scroller({});
  view_.set_box_source({});
  view_.remove_change_listener(listener_);
}

// Only records the new size and schedules; the boxes keep their old numbers until the next update.
// The same size again costs nothing.
void PageLayout::set_viewport(Size size) {
  if (size == viewport_) return;
  viewport_ = size;
  view_.set_popup_room(page::Rect{0, 0, size.width, size.height});
  stale_ = true;
  needs_paint_ = true;
  schedule();
}

void PageLayout::on_notice(const dom::Element& element, unsigned what, int impact) {
  dom::Node* node = element.node();
  if (!node) return;
  // A change of text or children moves boxes whatever impact the style engine reports for it.
  bool moves = impact == static_cast<int>(css::Impact::relayout) ||
               (what & (dom::kTextChanged | dom::kChildrenChanged));
  // A new image source changes an image's natural size without any rule noticing.
  if ((what & dom::kAttributeChanged) && shows_source_image(*node)) moves = true;
  if (moves) {
    mark(*node);
    schedule();
  }
  if (moves || impact == static_cast<int>(css::Impact::repaint)) {
    needs_paint_ = true;
    // Colours of text live in the inline flow of the block holding it.
    for (dom::Node* n = node; n; n = n->parent) {
      if (role_of(*n) == BoxRole::inline_box || role_of(*n) == BoxRole::text) continue;
      // Flows made stale by a change of the content still point at the old
      // nodes; the next layout rebuilds them with their colours.
      if (auto* data = n->find_data<LayoutData>(); data && data->flows_fresh)
        for (auto& flow : data->flows) flow->refresh_paint_attributes();
      break;
    }
  }
}

// The node itself is dirty, while its ancestors only get `child_dirty`, the trail by which the
// next pass finds its way down. Their intrinsic widths are dropped too, since they can depend on
// what the node holds.
void PageLayout::mark(dom::Node& node) {
  auto& data = node.data<LayoutData>();
  data.dirty = true;
  data.flows_fresh = false;
  data.min_content = data.max_content = -1;
  for (dom::Node* n = node.parent; n; n = n->parent) {
    auto& up = n->data<LayoutData>();
    up.flows_fresh = false;  // inline content of a block includes its inline descendants
    up.min_content = up.max_content = -1;
    up.child_dirty = true;
  }
}

void PageLayout::schedule() {
  // One posted task serves all the changes made until it runs. Without a viewport width update()
  // would do nothing, so none is posted; set_viewport schedules again when a size arrives.
  if (scheduled_ || viewport_.width <= 0) return;
  scheduled_ = true;
  view_.message_loop().post_task([weak = std::weak_ptr<PageLayout*>(self_)] {
    auto self = weak.lock();
    // The flag is cleared before update(), so that a change made during the update can post a task
    // of its own.
    if (!self || !*self) return;
    (*self)->scheduled_ = false;
    (*self)->update();
  });
}

// A call that arrives while a pass is running returns at once, so a query made from inside the
// pass reads the numbers reached so far instead of starting a nested layout.
void PageLayout::update() {
  if (updating_ || viewport_.width <= 0) return;
  view_.update();
  if (!lay_out_root(viewport_.height > 0 ? std::optional<int>(viewport_.height) : std::nullopt, true)) return;
  if (unsized_.empty()) return;
  // Strong references keep the nodes alive while events run. The list is emptied before sending,
  // because a handler may settle other boxes and add new entries to it.
  std::vector<std::shared_ptr<dom::Node>> held;
  for (auto& weak : unsized_) {
    if (auto node = weak.lock(); node && node->usable()) held.push_back(std::move(node));
  }
  unsized_.clear();
  std::vector<dom::Node*> nodes;
  for (auto& node : held) nodes.push_back(node.get());
  send_size_events(nodes);
}

// Repeats the layout of one box under the constraint it was last given, so a box that was never
// laid out has nothing to settle. Boxes without deferred content return straight away, which keeps
// the call cheap on every step of a path.
void PageLayout::settle(dom::Node& node) {
  auto* data = node.find_data<LayoutData>();
  if (!data || !data->deferred || !data->constraint) return;
  data->child_dirty = true;  // what is below was never laid out for this constraint
  BoxLayout pass(pango_context(fonts_), [this](const dom::Node& n) { return natural_size(*images_, n); });
  pass.layout(node, *data->constraint);
  if (!pass.absolutes.empty()) place_absolutes(pass);
  // Size events are not sent in the middle of painting or hit testing:
  // the few that someone hears wait for the next update.
  for (dom::Node* laid : pass.relaid) {
    auto& box = laid->data<LayoutData>();
    Size size{box.rect.width, box.rect.height};
    if (box.notified == size) continue;
    // A size nobody listens for is recorded as reported, so only a later change counts as news.
    // The others keep their old `notified` value until update() sends them.
    if (hears_size(*laid))
      unsized_.push_back(laid->weak_from_this());
    else
      box.notified = size;
  }
  if (!unsized_.empty()) schedule();
}

// Goes from the root downwards: settling an ancestor may be what gives the next node its box, so
// `has_box` is read only after the parents are done. The first node without a box ends the walk
// with false.
bool PageLayout::settle_path(dom::Node& node) {
  if (node.parent && !settle_path(*node.parent)) return false;
  const LayoutData* data = node.find_data<LayoutData>();
  if (!data || !data->has_box) return false;
  settle(node);
  return true;
}

bool PageLayout::lay_out_root(std::optional<int> height, bool notify) {
  dom::Element root_element = view_.root();
  dom::Node* root = root_element.node();
  if (!root) return false;
  css::style_of(root_element);  // style first: layout reads computed values
  // A new root or a change in the fonts makes earlier measurements useless, so every element is
  // marked. The absolute boxes are forgotten as well, and the pass collects them anew.
  if (root_.lock().get() != root || fonts_.generation() != font_generation_) {
    root_ = root->shared_from_this();
    absolutes_.clear();
    font_generation_ = fonts_.generation();
    dom::Element(root->shared_from_this()).visit([](const dom::Element& e) {
      e.node()->data<LayoutData>().dirty = true;
    });
  }
  updating_ = true;
  BoxLayout pass(pango_context(fonts_), [this](const dom::Node& n) { return natural_size(*images_, n); });
  const auto& style = style_of_node(*root);
  int width = viewport_.width;
  Edges margin = margins(style, width);
  auto& data = root->data<LayoutData>();
  data.margin = margin;
  // An automatic width fills the viewport less the margins: 800 with margins of 8 on both sides
  // gives 784. In the same way an automatic height takes the given height less the margins;
  // without a given height, as in min_height, the content decides.
  int border_width = resolve(style.length(P::width), width).value_or(width - margin.horizontal());
  std::optional<int> own_height;
  if (height && is_auto(style.length(P::height))) own_height = *height - margin.vertical();
  pass.layout(*root, {std::max(0, border_width), width, own_height, height});
  data.rect.x = margin.left;
  data.rect.y = margin.top;
  // Has to follow the root's own position, because absolute boxes are placed from the origins of
  // their ancestors.
  place_absolutes(pass);
  updating_ = false;
  last_pass_ = pass.relaid.size();
  total_laid_out_ += pass.relaid.size();
  if (!pass.relaid.empty()) needs_paint_ = true;
  // Sent after `updating_` is cleared, so that a handler asking for a box can bring the layout up
  // to date first.
  if (notify) send_size_events(pass.relaid);
  return true;
}

// Placing a box lays out what it holds, which may meet further absolute
// boxes (a list dropped inside an overlay): those are placed in a next round.
void PageLayout::place_absolutes(BoxLayout& pass) {
  // Each box is placed once per call, which is what ends the rounds. If overlay A holds list B,
  // round one places A and its layout adds B to the pass; round two finds A here and places B
  // alone.
  std::unordered_set<dom::Node*> placed;
  std::size_t met = 0;
  do {
    for (; met < pass.absolutes.size(); ++met) {
      dom::Node* node = pass.absolutes[met];
      bool known = std::any_of(absolutes_.begin(), absolutes_.end(),
                               [&](const auto& weak) { return weak.lock().get() == node; });
      if (!known) absolutes_.push_back(node->shared_from_this());
    }
    std::vector<dom::Node*> live;
    // Drops nodes that are gone, unusable or no longer absolute, and gathers those still to be
    // placed. Boxes known from earlier passes are included, since their containing block may have
    // moved or changed size.
    absolutes_.erase(std::remove_if(absolutes_.begin(), absolutes_.end(),
                                    [&](const auto& weak) {
                                      auto node = weak.lock();
                                      if (!node || !node->usable() || role_of(*node) != BoxRole::absolute)
                                        return true;
                                      if (!placed.count(node.get())) live.push_back(node.get());
                                      return false;
                                    }),
                     absolutes_.end());
    // Outer boxes first: an overlay inside an overlay is placed in the outer one.
    std::stable_sort(live.begin(), live.end(), [](auto* a, auto* b) { return depth_of(*a) < depth_of(*b); });
    for (dom::Node* node : live) {
      placed.insert(node);
      // A box under a hidden parent stays in the list for later passes but gets no position now.
      if (node->parent && has_box_chain(*node->parent)) place_absolute(pass, *node);
    }
  } while (met < pass.absolutes.size());
}

// A shown popup is measured against the whole view, then placed where the
// page's popup rule puts it; a list dropped from its owner is as wide as it.
bool PageLayout::place_popup(BoxLayout& pass, dom::Node& node) {
  dom::Element element(node.shared_from_this());
  page::Rect anchor = view_.popup_anchor(element);
  const auto& style = style_of_node(node);
  Edges margin = margins(style, viewport_.width);
  node.data<LayoutData>().margin = margin;
  int extra = borders(style).horizontal() + paddings(style, viewport_.width).horizontal();
  int width = 0;
  // A given width becomes a border-box width: 200 with 10 of padding on both sides and no border
  // is 220, or stays 200 under `border-box`.
  if (auto w = resolve(style.length(P::width), viewport_.width))
    width = *w + (style.keyword(P::box_sizing) == "border-box" ? 0 : extra);
  else
    width = std::max(pass.shrink_to_fit(node, viewport_.width), anchor.width);
  Size size = pass.layout(node, {std::max(0, width), viewport_.width, std::nullopt, viewport_.height});
  auto rect = view_.place_shown_popup(element, {0, 0, size.width, size.height});
  // With no place from the view, the caller goes on and places the node as an ordinary absolute
  // box.
  if (!rect) return false;
  const auto& parent_data = node.parent->data<LayoutData>();
  Point parent_origin = origin_of(*node.parent);
  auto& data = node.data<LayoutData>();
  // Turns view coordinates into the stored form, which is relative to the parent before its
  // scrolling: view x 120, parent origin 100 and a parent scroll of 30 are stored as 50.
  data.rect.x = rect->x - parent_origin.x + parent_data.scroll.x;
  data.rect.y = rect->y - parent_origin.y + parent_data.scroll.y;
  return true;
}

void PageLayout::place_absolute(BoxLayout& pass, dom::Node& node) {
  if (is_shown_popup(node) && place_popup(pass, node)) return;
  // Climbs to the nearest positioned ancestor, or to the root if there is none; offsets and
  // percentages below refer to its padding box.
  dom::Node* block = node.parent;
  while (block->parent && !is_positioned(style_of_node(*block))) block = block->parent;
  const auto& cb_data = block->data<LayoutData>();
  Point cb_origin = origin_of(*block);
  Rect cb = cb_data.padding_rect().translated(cb_origin.x, cb_origin.y);
  // A root shorter than the viewport still offers the whole viewport, so `bottom: 0` reaches the
  // lower edge of the view.
  if (!block->parent) cb = cb.united({0, 0, viewport_.width, viewport_.height});
  const auto& style = style_of_node(node);
  Edges margin = margins(style, cb.width);
  auto& data = node.data<LayoutData>();
  data.margin = margin;
  auto left = resolve(style.length(P::left), cb.width), right = resolve(style.length(P::right), cb.width);
  auto top = resolve(style.length(P::top), cb.height), bottom = resolve(style.length(P::bottom), cb.height);
  int extra = borders(style).horizontal() + paddings(style, cb.width).horizontal();
  bool border_box = style.keyword(P::box_sizing) == "border-box";
  // A given width comes first, then the room between both offsets, then the content. In a block
  // 400 wide, left 10, right 20 and margins of 5 on both sides leave 360. The height follows the
  // same order, except that without a value it is left to the layout.
  int width = 0;
  if (auto w = resolve(style.length(P::width), cb.width))
    width = *w + (border_box ? 0 : extra);
  else if (left && right)
    width = cb.width - *left - *right - margin.horizontal();
  else
    width = pass.shrink_to_fit(node, cb.width - margin.horizontal());
  std::optional<int> height;
  int extra_v = borders(style).vertical() + paddings(style, cb.width).vertical();
  if (auto h = resolve(style.length(P::height), cb.height))
    height = *h + (border_box ? 0 : extra_v);
  else if (top && bottom)
    height = cb.height - *top - *bottom - margin.vertical();
  Size size = pass.layout(node, {std::max(0, width), cb.width, height, cb.height});
  const auto& parent_data = node.parent->data<LayoutData>();
  Point parent_origin = origin_of(*node.parent);
  // Where the box goes on an axis with no offset: the corner of the parent's content box, plus the
  // margin. When both offsets are given, left and top win.
  Point content{parent_origin.x + parent_data.border.left + parent_data.padding.left,
                parent_origin.y + parent_data.border.top + parent_data.padding.top};
  int x = left    ? cb.x + *left + margin.left
          : right ? cb.right() - *right - margin.right - size.width
                  : content.x + margin.left;
  int y = top      ? cb.y + *top + margin.top
          : bottom ? cb.bottom() - *bottom - margin.bottom - size.height
                   : content.y + margin.top;
  data.rect.x = x - parent_origin.x + parent_data.scroll.x;
  data.rect.y = y - parent_origin.y + parent_data.scroll.y;
}

// All sizes are recorded before the first event goes out. A handler may change the tree or cause
// another layout, so the raw pointers in `relaid` are not touched once sending starts.
void PageLayout::send_size_events(const std::vector<dom::Node*>& relaid) {
  std::vector<dom::Element> changed;
  for (dom::Node* node : relaid) {
    auto& data = node->data<LayoutData>();
    Size size{data.rect.width, data.rect.height};
    if (data.notified == size) continue;
    data.notified = size;
    changed.emplace_back(node->shared_from_this());
  }
  for (const auto& element : changed) view_.send_size(element);
}

}  // namespace engine::layout
