#pragma once

#include <pango/pango.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dom/node.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// One run of inline content of a block (text, inline elements and inline
// blocks), shaped and broken into lines by Pango as a single paragraph
// layout: styled runs become attributes, inline blocks become shapes of
// their margin-box size standing on the baseline by their own baseline (or
// as "vertical-align" says), so line breaking (CJK included) and alignment
// are Pango's.
class InlineFlow {
 public:
  using AtomicSize = std::function<Size(dom::Node&)>;  // margin box of an inline block

  InlineFlow(PangoContext* context, dom::Node& block, const std::vector<dom::Node*>& items);
  ~InlineFlow();
  InlineFlow(const InlineFlow&) = delete;
  InlineFlow& operator=(const InlineFlow&) = delete;

  // Breaks lines for a content width (-1: as wide as the text needs).
  void layout(int width, const AtomicSize& atomic_size);
  int height() const { return height_; }
  int first_baseline() const { return baseline_; }  // of the first line, from the flow's top
  int widest_line() const { return widest_; }
  int line_count() const;
  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }

  struct Atomic {
    dom::Node* node;
    int index;  // byte index of its placeholder
    Size size;
    int ascent = 0;  // how far its margin box stands above the baseline, by "vertical-align"
    Point position;  // margin box, relative to the flow
  };
  const std::vector<Atomic>& atomics() const { return atomics_; }
  // The line pieces an inline element covers, relative to the flow.
  std::vector<Rect> fragments(const dom::Node& element) const;
  // The inline element or text parent under a point relative to the flow, or null.
  dom::Node* element_at(Point point) const;

  // Colours and decoration are paint-only; they are re-read when style changed.
  void refresh_paint_attributes();
  PangoLayout* pango() const { return live(); }
  int x_offset() const { return x_offset_; }
  // Where its block placed it: the flow's top, from the block's border box.
  int top() const { return top_; }
  void set_top(int top) { top_ = top; }

 private:
  struct Span {
    dom::Node* element;  // the inline element (or, for text, the element holding it)
    int start;
    int end;
    bool text;        // a text run rather than a whole inline element
    Edges outside{};  // an inline element's margins, and its border and padding above and below
  };
  // The room an inline element's left or right margin, border and padding take on its line.
  struct EdgeRoom {
    int index;
    int width;
  };
  void collect(dom::Node& node, bool& after_space);
  void append_text(dom::Node& text_node, bool& after_space);
  void append_generated(dom::Node& element, bool& after_space);
  void add_edge(int width);
  void apply_attributes(bool with_shapes);
  void measure();
  std::string measure_key() const;
  int natural_width();  // the widest line with no breaks but the text's own
  void place_atomics();
  int ascent_of(const Atomic& atomic, int text_ascent, int text_descent) const;

  // A page keeps the shaped text of the flows it used last, not of every
  // row of a long list: the others drop their Pango layout and shape again
  // when asked (with the same text, attributes and width, so the same lines).
  PangoLayout* live() const;
  void configure() const;
  void release() const;
  void unlink() const;

  dom::Node& block_;
  PangoContext* context_;
  mutable PangoLayout* layout_ = nullptr;
  mutable const InlineFlow* newer_ = nullptr;  // in the list of shaped flows
  mutable const InlineFlow* older_ = nullptr;
  PangoWrapMode wrap_ = PANGO_WRAP_WORD_CHAR;
  bool ellipsize_ = false;
  std::string text_;
  std::vector<Span> spans_;
  std::vector<Atomic> atomics_;
  std::vector<EdgeRoom> edges_;
  int height_ = 0;
  int widest_ = 0;
  int baseline_ = 0;
  int width_ = -1;
  int x_offset_ = 0;
  int top_ = 0;
  bool shaped_ = false;         // attributes applied for the current inline-block sizes
  std::optional<int> natural_;  // natural_width(), while the attributes stay
  std::optional<int> applied_;  // the Pango width the lines were broken at
};

}  // namespace engine::layout
