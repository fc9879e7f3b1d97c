#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "dom/node.h"

namespace engine::page {
class PageView;
}

namespace engine::paint {

// What painting keeps beside an element between paints: the frame an
// animated image shows, where a busy bar stands, how far an opacity
// transition has come, and which of their step timers run.
struct PaintState : dom::NodeData {
  static constexpr dom::Layer kLayer = dom::Layer::paint;

  std::size_t frame = 0;
  int busy_step = 0;
  bool opacity_known = false;
  double opacity = 1;       // what was painted last
  double opacity_from = 1;  // a transition runs from here to the style's value
  double opacity_to = 1;
  int opacity_elapsed = 0;
  int opacity_duration = 0;
  unsigned armed = 0;  // bits of the step timers running
};

// Runs `step` on the element's state `ms` from now, and again every `ms`
// while it returns true, asking for a repaint each time. A step that
// returns false ends it, so an animation armed again at each paint moves on
// while it is painted and stops when it is not. One timer per `id` bit;
// arming a running one does nothing.
void arm_paint_step(page::PageView& view, dom::Node& node, unsigned id, unsigned ms,
                    std::function<bool(PaintState&)> step);

}  // namespace engine::paint
