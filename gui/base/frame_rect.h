#pragma once
// Where the main frame opens: the rectangle it had last time when that still
// touches the work area, else a column 350 wide at the right of the work area.

#include <optional>

namespace TeGui {

struct rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const rect&) const = default;
};

inline constexpr int kFrameMinWidth = 350;
inline constexpr int kFrameMinHeight = 475;

// True when `r` touches `area`; edges that merely touch count.
bool touches(const rect& r, const rect& area);

rect frame_rect(const std::optional<rect>& stored, const rect& work_area);

}  // namespace TeGui
