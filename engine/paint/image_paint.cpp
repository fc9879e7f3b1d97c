#include "paint/image_paint.h"

#include <memory>

#include "engine/page/page_view.h"
#include "layout/image_cache.h"
#include "paint/paint_state.h"

namespace engine::paint {
namespace {

constexpr std::uintptr_t kFrameTimer = 1;

std::size_t current_frame(page::PageView& view, dom::Node& node, const layout::Image& image) {
  auto& state = node.data<PaintState>();
  if (state.frame >= image.frames.size()) state.frame = 0;
  if (state.frame_armed) return state.frame;
  state.frame_armed = true;
  loop::MessageLoop& loop = view.message_loop();
  const void* key = &state;
  loop.set_callback_timer(key, kFrameTimer, static_cast<unsigned>(image.delays[state.frame]),
                          [&loop, key, weak = std::weak_ptr<dom::Node>(node.shared_from_this())] {
                            loop.kill_callback_timer(key, kFrameTimer);
                            auto alive = weak.lock();
                            auto* paint = alive ? alive->find_data<PaintState>() : nullptr;
                            if (!paint || paint != key) return;
                            paint->frame_armed = false;
                            ++paint->frame;
                            dom::Element element(alive);
                            if (page::PageView* owner = page::page_of(element)) owner->repaint(element);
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
