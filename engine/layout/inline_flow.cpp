#include "layout/inline_flow.h"

#include <cmath>
#include <unordered_map>

#include "layout/box_style.h"
#include "layout/generated_content.h"
#include "layout/layout_data.h"
#include "layout/text_style.h"

namespace engine::layout {
namespace {

constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC, the object replacement character

int to_px_floor(int units) { return static_cast<int>(std::floor(static_cast<double>(units) / PANGO_SCALE)); }
int to_px_ceil(int units) { return static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE)); }

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

template <typename Fn>
void for_each_line(PangoLayout* layout, Fn&& fn) {
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    fn(pango_layout_iter_get_line_readonly(iter), logical, pango_layout_iter_get_baseline(iter));
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

// The flows that hold a Pango layout, most recently used first (one list per thread).
constexpr std::size_t kShapedFlows = 128;
struct ShapedList {
  const InlineFlow* newest = nullptr;
  const InlineFlow* oldest = nullptr;
  std::size_t count = 0;
};
thread_local ShapedList shaped;

// What short flows measured: the lines depend only on what Pango is given,
// and the rows of a list repeat their labels ("open", "删除"), so a repeated
// label is not shaped again to be measured (only if it is painted). Kept for
// one context at a time, and emptied when full.
constexpr std::size_t kLabelBytes = 24;
struct Measured {
  int height;
  int widest;
  int baseline;
};
class MeasuredFlows {
 public:
  static constexpr std::size_t kMost = 256;
  MeasuredFlows() = default;
  MeasuredFlows(const MeasuredFlows&) = delete;
  MeasuredFlows& operator=(const MeasuredFlows&) = delete;
  ~MeasuredFlows() {
    if (context_) g_object_unref(context_);
  }
  const Measured* find(PangoContext* context, const std::string& key) {
    if (context != context_ || pango_context_get_serial(context) != serial_) {
      by_key_.clear();
      g_object_ref(context);  // held, so that no new context takes its address
      if (context_) g_object_unref(context_);
      context_ = context;
      serial_ = pango_context_get_serial(context);
    }
    auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : &it->second;
  }
  void keep(std::string key, Measured measured) {
    if (by_key_.size() >= kMost) by_key_.clear();
    by_key_.emplace(std::move(key), measured);
  }

 private:
  PangoContext* context_ = nullptr;
  guint serial_ = 0;
  std::unordered_map<std::string, Measured> by_key_;
};
thread_local MeasuredFlows measured_flows;

}  // namespace

InlineFlow::InlineFlow(PangoContext* context, dom::Node& block, const std::vector<dom::Node*>& items)
    : block_(block), context_(context) {
  bool after_space = true;  // white space at the start of a flow is dropped
  for (dom::Node* item : items) collect(*item, after_space);
  if (collapses_space(style_of_node(block_)))
    while (!text_.empty() && text_.back() == ' ') text_.pop_back();
  // A long list keeps a flow per row: no room to grow.
  text_.shrink_to_fit();
  spans_.shrink_to_fit();
  live();
}

PangoLayout* InlineFlow::live() const {
  if (shaped.newest != this) {
    unlink();
    newer_ = nullptr;
    older_ = shaped.newest;
    if (older_) older_->newer_ = this;
    shaped.newest = this;
    if (!shaped.oldest) shaped.oldest = this;
    ++shaped.count;
  }
  if (!layout_) {
    layout_ = pango_layout_new(context_);
    configure();
  }
  while (shaped.count > kShapedFlows) shaped.oldest->release();
  return layout_;
}

void InlineFlow::unlink() const {
  if (!newer_ && !older_ && shaped.newest != this) return;  // not in the list
  (newer_ ? newer_->older_ : shaped.newest) = older_;
  (older_ ? older_->newer_ : shaped.oldest) = newer_;
  newer_ = older_ = nullptr;
  --shaped.count;
}

void InlineFlow::release() const {
  unlink();
  if (layout_) g_object_unref(layout_);
  layout_ = nullptr;
}

// Everything the lines depend on, from the text and the block's style and
// from how the last layout broke them.
void InlineFlow::configure() const {
  pango_layout_set_text(layout_, text_.data(), static_cast<int>(text_.size()));
  const auto& style = style_of_node(block_);
  PangoFontDescription* font = font_of(style);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
  std::string_view align = style.keyword(css::Property::text_align);
  pango_layout_set_alignment(layout_, align == "center"  ? PANGO_ALIGN_CENTER
                                      : align == "right" ? PANGO_ALIGN_RIGHT
                                                         : PANGO_ALIGN_LEFT);
  pango_layout_set_justify(layout_, align == "justify");
  css::Length indent = style.length(css::Property::text_indent);
  if (indent.is_px()) pango_layout_set_indent(layout_, static_cast<int>(indent.value * PANGO_SCALE));
  if (shaped_) const_cast<InlineFlow*>(this)->apply_attributes(true);
  if (applied_) {
    pango_layout_set_wrap(layout_, wrap_);
    pango_layout_set_ellipsize(layout_, ellipsize_ ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout_, *applied_ >= 0 ? *applied_ * PANGO_SCALE : -1);
  }
}

InlineFlow::~InlineFlow() { release(); }

void InlineFlow::collect(dom::Node& node, bool& after_space) {
  switch (role_of(node)) {
    case BoxRole::none:
    case BoxRole::absolute:
      return;
    case BoxRole::text:
      return append_text(node, after_space);
    case BoxRole::inline_box: {
      // Horizontal margin, border and padding stand on the line as empty
      // shapes at both ends; the vertical ones paint but take no room.
      const auto& style = style_of_node(node);
      Edges margin = margins(style, 0), border = borders(style), padding = paddings(style, 0);
      int start = static_cast<int>(text_.size());
      add_edge(margin.left + border.left + padding.left);
      for (auto& child : node.children) collect(*child, after_space);
      append_generated(node, after_space);
      add_edge(padding.right + border.right + margin.right);
      Edges outside{border.top + padding.top, margin.right, border.bottom + padding.bottom, margin.left};
      spans_.push_back({&node, start, static_cast<int>(text_.size()), false, outside});
      return;
    }
    case BoxRole::block:  // a block inside inline content stands on the line like an inline block
    case BoxRole::atomic:
      atomics_.push_back({&node, static_cast<int>(text_.size()), {}, 0, {}});
      text_ += kPlaceholder;
      after_space = false;
      return;
  }
}

void InlineFlow::add_edge(int width) {
  if (width <= 0) return;
  edges_.push_back({static_cast<int>(text_.size()), width});
  text_ += kPlaceholder;
}

void InlineFlow::append_text(dom::Node& text_node, bool& after_space) {
  dom::Node* parent = text_node.parent;
  if (!parent) return;
  int start = static_cast<int>(text_.size());
  if (!collapses_space(style_of_node(*parent))) {
    text_ += text_node.text;
    after_space = !text_node.text.empty() && is_space(text_node.text.back());
  } else {
    for (char c : text_node.text) {
      if (is_space(c)) {
        if (!after_space) text_ += ' ';
        after_space = true;
      } else {
        text_ += c;
        after_space = false;
      }
    }
  }
  if (static_cast<int>(text_.size()) > start)
    spans_.push_back({parent, start, static_cast<int>(text_.size()), true});
}

// Text from the `content` property stands as the element's own text run.
void InlineFlow::append_generated(dom::Node& element, bool& after_space) {
  std::string text = generated_text(element);
  if (text.empty()) return;
  int start = static_cast<int>(text_.size());
  text_ += text;
  after_space = is_space(text.back());
  spans_.push_back({&element, start, static_cast<int>(text_.size()), true});
}

void InlineFlow::apply_attributes(bool with_shapes) {
  PangoAttrList* list = pango_attr_list_new();
  // A break inside a word must not add a hyphen: "example.c-om" is another address.
  pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
  for (const Span& span : spans_) {
    if (!span.text) continue;
    add_run_attributes(list, style_of_node(*span.element), span.start, span.end, true);
    // Decoration is not inherited, but an underlined inline element underlines the text inside its children.
    for (dom::Node* up = span.element->parent; up && up != &block_; up = up->parent) {
      std::string_view decoration = style_of_node(*up).keyword(css::Property::text_decoration);
      if (decoration.find("underline") == std::string_view::npos) continue;
      PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      underline->start_index = static_cast<guint>(span.start);
      underline->end_index = static_cast<guint>(span.end);
      pango_attr_list_insert(list, underline);
      break;
    }
  }
  if (with_shapes) {
    for (const Atomic& atomic : atomics_) {
      PangoRectangle box{0, -atomic.ascent * PANGO_SCALE, atomic.size.width * PANGO_SCALE,
                         atomic.size.height * PANGO_SCALE};
      PangoAttribute* shape = pango_attr_shape_new(&box, &box);
      shape->start_index = static_cast<guint>(atomic.index);
      shape->end_index = static_cast<guint>(atomic.index + kPlaceholder.size());
      pango_attr_list_insert(list, shape);
    }
    for (const EdgeRoom& edge : edges_) {
      PangoRectangle box{0, 0, edge.width * PANGO_SCALE, 0};
      PangoAttribute* shape = pango_attr_shape_new(&box, &box);
      shape->start_index = static_cast<guint>(edge.index);
      shape->end_index = static_cast<guint>(edge.index + kPlaceholder.size());
      pango_attr_list_insert(list, shape);
    }
  }
  pango_layout_set_attributes(layout_, list);
  pango_attr_list_unref(list);
}

void InlineFlow::layout(int width, const AtomicSize& atomic_size) {
  bool sizes_changed = !shaped_;
  int text_ascent = 0, text_descent = 0;
  if (!atomics_.empty()) {
    FontExtents extents = font_extents(context_, style_of_node(block_));
    text_ascent = extents.ascent;
    text_descent = extents.descent;
  }
  for (Atomic& atomic : atomics_) {
    Size size = atomic_size(*atomic.node);
    sizes_changed = sizes_changed || size != atomic.size;
    atomic.size = size;
    int ascent = ascent_of(atomic, text_ascent, text_descent);
    sizes_changed = sizes_changed || ascent != atomic.ascent;
    atomic.ascent = ascent;
  }
  live();  // after the sizes: measuring inline blocks may have made other flows
  if (sizes_changed) {
    apply_attributes(true);
    natural_.reset();
    shaped_ = true;
    applied_.reset();
  }
  const auto& style = style_of_node(block_);
  bool ellipsis = style.keyword(css::Property::text_overflow) == "ellipsis";
  bool width_matters = width >= 0 && (wraps(style) || ellipsis);
  // Text that fits unbroken is laid out once, whatever the width: only
  // alignment moves it, so a wider or narrower window does not shape it again.
  int pango_width = width_matters && natural_width() > width ? width : -1;
  if (applied_ != pango_width) {
    // A word longer than its line breaks between characters rather than stick
    // out; measuring at width 0 (the narrowest a block can be) keeps words whole.
    wrap_ = width == 0 ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR;
    ellipsize_ = ellipsis && pango_width >= 0;
    pango_layout_set_wrap(layout_, wrap_);
    pango_layout_set_ellipsize(layout_, ellipsize_ ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout_, pango_width >= 0 ? pango_width * PANGO_SCALE : -1);
    measure();
    applied_ = pango_width;
  }
  width_ = width;
  int x_offset = 0;
  if (pango_width < 0 && width >= 0 && widest_ < width) {
    auto alignment = pango_layout_get_alignment(layout_);
    if (alignment == PANGO_ALIGN_CENTER) x_offset = (width - widest_) / 2;
    if (alignment == PANGO_ALIGN_RIGHT) x_offset = width - widest_;
  }
  x_offset_ = x_offset;
  place_atomics();
}

// An inline block's own baseline is its first line's; a field's is that of
// the line it centres; one without lines (an image, a check box) stands on
// its bottom edge. "middle" centres it on the text's middle, "top" and
// "bottom" line it up with the text's top and bottom.
int InlineFlow::ascent_of(const Atomic& atomic, int text_ascent, int text_descent) const {
  const dom::Node& node = *atomic.node;
  int height = atomic.size.height;
  const auto& style = style_of_node(node);
  std::string_view align = style.keyword(css::Property::vertical_align);
  if (align == "middle") return height / 2 + (text_ascent - text_descent) / 4;
  if (align == "top" || align == "text-top") return text_ascent;
  if (align == "bottom" || align == "text-bottom") return height - text_descent;
  const auto* data = node.find_data<LayoutData>();
  if (!data || !data->has_box || data->rect.height + data->margin.vertical() != height) return height;
  const dom::Attribute* type = node.find_attribute("type");
  bool check = type && (type->value == "checkbox" || type->value == "radio");
  bool field = (node.tag == "input" && !check) || node.tag == "select";
  if (field) {
    auto [ascent, descent] = font_extents(context_, style);
    Rect content = data->content_rect();
    return data->margin.top + content.y + (content.height - ascent - descent) / 2 + ascent;
  }
  if (data->flows.empty() || data->flows.front()->empty()) return height;
  return data->margin.top + data->flows.front()->top() + data->flows.front()->first_baseline();
}

int InlineFlow::natural_width() {
  if (!natural_) {
    ellipsize_ = false;
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout_, -1);
    measure();
    natural_ = widest_;
    applied_ = -1;
  }
  return *natural_;
}

void InlineFlow::place_atomics() {
  if (atomics_.empty()) return;
  std::vector<int> baselines;
  for_each_line(
      layout_, [&](PangoLayoutLine*, const PangoRectangle&, int baseline) { baselines.push_back(baseline); });
  for (Atomic& atomic : atomics_) {
    PangoRectangle pos;
    pango_layout_index_to_pos(layout_, atomic.index, &pos);
    int line = 0, x = 0;
    pango_layout_index_to_line_x(layout_, atomic.index, FALSE, &line, &x);
    int baseline = line >= 0 && line < static_cast<int>(baselines.size())
                       ? baselines[static_cast<std::size_t>(line)]
                       : 0;
    atomic.position = {to_px_floor(pos.x) + x_offset_, to_px_floor(baseline) - atomic.ascent};
  }
}

void InlineFlow::measure() {
  height_ = 0;
  widest_ = 0;
  baseline_ = 0;
  if (text_.empty()) return;
  // Inline blocks are placed from the shaped lines, and the room of inline
  // edges is not in the attributes' text: those flows always shape.
  bool label = text_.size() <= kLabelBytes && atomics_.empty() && edges_.empty();
  std::string key = label ? measure_key() : std::string();
  if (!key.empty()) {
    if (const Measured* known = measured_flows.find(context_, key)) {
      height_ = known->height;
      widest_ = known->widest;
      baseline_ = known->baseline;
      return;
    }
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  height_ = to_px_ceil(logical.y + logical.height);
  for_each_line(layout_, [&](PangoLayoutLine*, const PangoRectangle& line, int) {
    widest_ = std::max(widest_, to_px_ceil(line.width));
  });
  baseline_ = to_px_floor(pango_layout_get_baseline(layout_));
  if (!key.empty()) measured_flows.keep(std::move(key), {height_, widest_, baseline_});
}

// Everything the lines depend on (see configure() and apply_attributes()):
// the text, the fonts and spacing of its runs and of the block, and how it
// is broken.
std::string InlineFlow::measure_key() const {
  std::string key = text_;
  key += '\0';
  for (const Span& span : spans_) {
    if (!span.text) continue;
    key += std::to_string(span.start) + ',' + std::to_string(span.end) + ':';
    append_metrics_key(key, style_of_node(*span.element));
  }
  key += '\0';
  append_metrics_key(key, style_of_node(block_));
  int numbers[] = {pango_layout_get_width(layout_),     static_cast<int>(pango_layout_get_wrap(layout_)),
                   pango_layout_get_ellipsize(layout_), static_cast<int>(pango_layout_get_alignment(layout_)),
                   pango_layout_get_justify(layout_),   pango_layout_get_indent(layout_)};
  for (int number : numbers) key += '\0' + std::to_string(number);
  return key;
}

int InlineFlow::line_count() const { return text_.empty() ? 0 : pango_layout_get_line_count(live()); }

std::vector<Rect> InlineFlow::fragments(const dom::Node& element) const {
  std::vector<Rect> out;
  live();
  for (const Span& span : spans_) {
    if (span.element != &element || span.text) continue;
    std::size_t first = out.size();
    for_each_line(layout_, [&](PangoLayoutLine* line, const PangoRectangle& extents, int) {
      int line_end = line->start_index + line->length;
      int start = std::max(span.start, line->start_index), end = std::min(span.end, line_end);
      if (start > end || (start == end && span.start != span.end)) return;
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
      for (int i = 0; i < count; ++i) {
        int left = to_px_floor(ranges[2 * i]), right = to_px_ceil(ranges[2 * i + 1]);
        out.push_back({left + x_offset_, to_px_floor(extents.y), std::max(0, right - left),
                       to_px_ceil(extents.y + extents.height) - to_px_floor(extents.y)});
      }
      g_free(ranges);
    });
    if (out.size() == first) continue;
    // Margins lie outside the box; border and padding reach above and below the line.
    out[first].x += span.outside.left;
    out[first].width -= span.outside.left;
    out.back().width -= span.outside.right;
    for (std::size_t i = first; i < out.size(); ++i) {
      out[i].y -= span.outside.top;
      out[i].height += span.outside.vertical();
      out[i].width = std::max(0, out[i].width);
    }
  }
  return out;
}

dom::Node* InlineFlow::element_at(Point point) const {
  int index = 0, trailing = 0;
  if (!pango_layout_xy_to_index(live(), (point.x - x_offset_) * PANGO_SCALE, point.y * PANGO_SCALE, &index,
                                &trailing))
    return nullptr;
  // The innermost span holding the index: spans close inner before outer.
  for (const Span& span : spans_) {
    if (index >= span.start && index < span.end) return span.element;
  }
  return nullptr;
}

// A flow without its Pango layout applies the attributes when it shapes again.
void InlineFlow::refresh_paint_attributes() {
  if (layout_) apply_attributes(true);
}

}  // namespace engine::layout
