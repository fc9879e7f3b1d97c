/*
 * Paints an element's `src` image stretched over its content box, taking the frame number of an
 * animated one from the element's paint state.
 */
#include "paint/image_paint.h"

#include "engine/page/page_view.h"
#include "layout/image_cache.h"
#include "paint/paint_state.h"

namespace engine::paint {
namespace {

constexpr unsigned kFrameTimer = 1;

std::size_t current_frame(page::PageView& view, dom::Node& node, const layout::Image& image) {
  auto& state = node.data<PaintState>();
  // The timer step only counts up, so the wrap happens here: with 3 frames, 2 goes to 3 and then
  // to 0. It also covers a `src` changed to an image with fewer frames.
  if (state.frame >= image.frames.size()) state.frame = 0;
  arm_paint_step(view, node, kFrameTimer, static_cast<unsigned>(image.delays[state.frame]),
                 [](PaintState& paint) {
                   ++paint.frame;
                   // Ending the timer each time lets the next paint arm it with the new frame's
                   // own delay.
                   return false;
                 });
  return state.frame;
}

}  // namespace

void paint_source_image(cairo_t* cr, layout::PageLayout& layout, dom::Node& node,
                        const layout::Rect& content) {
  const dom::Attribute* src = node.find_attribute("src");
  const layout::Image* image = src ? layout.images().image(src->value) : nullptr;
  if (!image || content.empty()) return;
  cairo_surface_t* frame = image->frames[image->animated() ? current_frame(layout.view(), node, *image) : 0];
  cairo_save(cr);
  cairo_translate(cr, content.x, content.y);
  cairo_scale(cr, static_cast<double>(content.width) / cairo_image_surface_get_width(frame),
              static_cast<double>(content.height) / cairo_image_surface_get_height(frame));
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace engine::paint
