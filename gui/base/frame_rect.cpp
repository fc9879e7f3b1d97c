#include "base/frame_rect.h"

namespace TeGui {
bool touches(const rect& r, const rect& area) {
  return r.left <= area.right && r.right >= area.left && r.top <= area.bottom && r.bottom >= area.top;
}

rect frame_rect(const std::optional<rect>& stored, const rect& work_area) {
  if (stored && touches(*stored, work_area)) return *stored;
  int available = work_area.bottom - work_area.top;
  int height = available >= 700 ? 700 : available;
  int margin = available >= 700 ? 50 : 0;
  rect placed;
  placed.right = work_area.right - margin;
  placed.left = placed.right - kFrameMinWidth;
  // The work area's top is not added: frames have always opened here.
  placed.top = (work_area.bottom - height) / 2;
  placed.bottom = placed.top + height;
  return placed;
}

}  // namespace TeGui
