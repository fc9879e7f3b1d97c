#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dom/element.h"
#include "engine/layout/fonts.h"
#include "engine/layout/geometry.h"

namespace engine::page {
class PageView;
}

namespace engine::layout {

class ImageCache;
class BoxLayout;

// Which box of an element a query means, and what its coordinates are
// relative to: the root element's border box with nothing scrolled inside
// the root itself, or the view (the window's client area, every scroll
// position applied).
enum class BoxArea { content, padding, border, margin };
enum class Origin { root, view };

// The layout of one page view: boxes for its styled DOM, kept in step with
// the page's change notices (a restyle or a tree change lays out again only
// what it touches), the queries behaviors ask, and size events to the
// elements whose boxes changed size. Nothing is laid out until the view has
// a size.
class PageLayout {
 public:
  explicit PageLayout(page::PageView& view, FontSystem& fonts = FontSystem::shared());
  ~PageLayout();
  PageLayout(const PageLayout&) = delete;
  PageLayout& operator=(const PageLayout&) = delete;

  // The size of the view; a new size lays out again at the next update.
  void set_viewport(Size size);
  Size viewport() const { return viewport_; }

  // Brings style and layout up to date, then sends size events. Runs by
  // itself (posted) after changes that move boxes; queries call it first.
  void update();

  // The box of an element, or nothing when it has none (not displayed, or
  // outside the page).
  std::optional<Rect> box(const dom::Element& element, BoxArea area = BoxArea::border,
                          Origin origin = Origin::view);
  // Shown and at least partly inside the view and every clipping ancestor.
  bool is_on_screen(const dom::Element& element);
  // The narrowest the page can be without its content overflowing, and the
  // height its content needs at a width (margin box of the root).
  int min_width();
  int min_height(int width);
  // The deepest element under a point of the view, honouring overlays,
  // clipping and scrolling; the root when nothing else is there.
  dom::Element hit_test(Point point);
  // Scrolls every scrolling ancestor so that the element is in sight, or at
  // the top of each scroller when `to_top`.
  void scroll_into_view(const dom::Element& element, bool to_top = false);
  Point scroll_position(const dom::Element& element);
  void set_scroll_position(const dom::Element& element, Point position);
  // The size of what a scroller holds, measured from its padding box.
  Size scroll_extent(const dom::Element& element);

  // The caret position on the line drawn above or below `position` in a
  // multi-line editor, as wrapped at its width; none on its first (last)
  // line or for an element that is not a laid-out editor.
  std::optional<std::size_t> editor_line_move(const dom::Element& editor, std::size_t position, bool down);
  // The inline content of an element as laid out, for selecting text: one
  // text per flow (a run of its inline content; an inline block stands as
  // U+FFFC), and the flow and byte index nearest to a point of the view.
  struct TextPoint {
    int flow = 0;
    int index = 0;
    auto operator<=>(const TextPoint&) const = default;
  };
  std::vector<std::string> flow_texts(const dom::Element& element);
  std::optional<TextPoint> text_point(const dom::Element& element, Point point);

  // Boxes laid out since construction, and in the last pass.
  std::size_t boxes_laid_out() const { return total_laid_out_; }
  std::size_t last_pass_boxes() const { return last_pass_; }
  // Set by changes that show, cleared by the painter.
  bool needs_paint() const { return needs_paint_; }
  void set_painted() { needs_paint_ = false; }

  // Lays out the content a row of a long list left for later (see
  // layout/deferred_content.h): the painter asks before painting a box,
  // hit testing before looking inside one; `settle_path` settles every box
  // from the root down to the node, for the queries above. False when the
  // node or a box above it has no box.
  void settle(dom::Node& node);
  bool settle_path(dom::Node& node);

  page::PageView& view() const { return view_; }
  FontSystem& fonts() const { return fonts_; }
  ImageCache& images() const { return *images_; }

 private:
  void on_notice(const dom::Element& element, unsigned what, int impact);
  void mark(dom::Node& node);
  void schedule();
  bool lay_out_root(std::optional<int> height, bool notify);
  void place_absolutes(BoxLayout& pass);
  void place_absolute(BoxLayout& pass, dom::Node& node);
  bool place_popup(BoxLayout& pass, dom::Node& node);
  void send_size_events(const std::vector<dom::Node*>& relaid);

  page::PageView& view_;
  FontSystem& fonts_;
  std::unique_ptr<ImageCache> images_;
  int listener_ = 0;
  Size viewport_;
  std::weak_ptr<dom::Node> root_;
  std::vector<std::weak_ptr<dom::Node>> absolutes_;
  // Boxes settled outside an update whose size handlers hear of them at the next one.
  std::vector<std::weak_ptr<dom::Node>> unsized_;
  unsigned font_generation_ = 0;
  std::size_t total_laid_out_ = 0;
  std::size_t last_pass_ = 0;
  bool stale_ = true;
  bool needs_paint_ = true;
  bool updating_ = false;
  bool scheduled_ = false;
  std::shared_ptr<PageLayout*> self_;
};

}  // namespace engine::layout
