#pragma once

#include <cstddef>

#include "dom/node.h"

namespace engine::paint {

// What painting keeps beside an element between paints: the frame an
// animated image shows, and whether the timer that moves it on is running.
struct PaintState : dom::NodeData {
  static constexpr dom::Layer kLayer = dom::Layer::paint;

  std::size_t frame = 0;
  bool frame_armed = false;
};

}  // namespace engine::paint
