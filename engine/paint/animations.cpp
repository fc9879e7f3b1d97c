/*
 * Computes the opacity and busy-bar position for each paint from progress kept in the node's
 * PaintState. Painting only reads that progress and arms a timer step; the step's callback
 * advances it, so extra repaints do not speed an animation up.
 */
#include "paint/animations.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "paint/paint_state.h"

namespace engine::paint {
namespace {

constexpr unsigned kOpacityTimer = 2, kBusyTimer = 4;
constexpr unsigned kOpacityStepMs = 20;
constexpr unsigned kBusyStepMs = 50;
constexpr int kBusyStepPx = 6;

// The duration in "transition: opacity 300ms" (or "0.3s"); 0 when opacity has none.
int transition_ms(const css::ComputedStyle& style) {
  auto value = style.get("transition");
  if (!value) return 0;
  std::string text(*value);
  auto at = text.find("opacity");
  if (at == std::string::npos) return 0;
  // Skips the seven letters of "opacity"; strtod then passes over blanks. If end has not moved, no
  // number follows the name and there is no transition.
  const char* rest = text.c_str() + at + 7;
  char* end = nullptr;
  double number = std::strtod(rest, &end);
  if (end == rest || number <= 0) return 0;
  std::string_view unit(end);
  if (unit.substr(0, 2) == "ms") return static_cast<int>(number);
  if (unit.substr(0, 1) == "s") return static_cast<int>(number * 1000);
  return 0;
}

}  // namespace

double painted_opacity(page::PageView& view, dom::Node& node, const css::ComputedStyle& style) {
  double target = style.is_set(css::Property::opacity) ? style.number(css::Property::opacity) : 1.0;
  int duration = transition_ms(style);
  auto* state = node.find_data<PaintState>();
  if (!state && duration == 0) return target;
  if (!state) state = &node.data<PaintState>();
  // The first paint has no earlier value to fade from, so it takes the target at once.
  if (!state->opacity_known || duration == 0) {
    state->opacity_known = true;
    state->opacity = state->opacity_to = target;
    state->opacity_elapsed = state->opacity_duration = 0;
    return target;
  }
  // A new target restarts from the opacity now shown. Fading 1 to 0 over 200 ms and turned back at
  // 100 ms, it goes from 0.5 to 1 over a full 200 ms, without a jump.
  if (target != state->opacity_to) {
    state->opacity_from = state->opacity;
    state->opacity_to = target;
    state->opacity_elapsed = 0;
    state->opacity_duration = duration;
  }
  if (state->opacity_elapsed >= state->opacity_duration) {
    state->opacity = target;
    return target;
  }
  double done = static_cast<double>(state->opacity_elapsed) / state->opacity_duration;
  state->opacity = state->opacity_from + (state->opacity_to - state->opacity_from) * done;
  arm_paint_step(view, node, kOpacityTimer, kOpacityStepMs, [](PaintState& paint) {
    paint.opacity_elapsed += static_cast<int>(kOpacityStepMs);
    return paint.opacity_elapsed < paint.opacity_duration;
  });
  return state->opacity;
}

void paint_busy_bar(cairo_t* cr, page::PageView& view, dom::Node& node, const layout::Rect& content) {
  const dom::Attribute* animation = node.find_attribute("animation");
  if (!animation || animation->value != "on" || content.empty()) return;
  auto& state = node.data<PaintState>();
  int block = std::max(8, content.width * 3 / 10);
  int travel = content.width + block;
  // At width 100 the block is 30 and travel 130. Step 0 puts it at the left edge; step 17 gives
  // 132 % 130 = 2, so it comes in again from 28 pixels left of the edge, where the clip hides the
  // overhang.
  int x = content.x - block + (state.busy_step * kBusyStepPx + block) % travel;
  cairo_save(cr);
  cairo_rectangle(cr, content.x, content.y, content.width, content.height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.24, 0.55, 0.9);
  cairo_rectangle(cr, x, content.y, block, content.height);
  cairo_fill(cr);
  cairo_restore(cr);
  arm_paint_step(view, node, kBusyTimer, kBusyStepMs, [](PaintState& paint) {
    ++paint.busy_step;
    return false;
  });
}

}  // namespace engine::paint
