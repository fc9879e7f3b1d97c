#pragma once

namespace engine::page {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

// Where a popup goes, by the keypad: 2 below the anchor (1 and 3 too, aligned
// to its left or right edge), 8 above it (7 and 9 likewise), 4 to its left,
// 6 to its right; anything else counts as 2.
enum Placement : int {
  kBelowLeft = 1,
  kBelow = 2,
  kBelowRight = 3,
  kLeftOf = 4,
  kRightOf = 6,
  kAboveLeft = 7,
  kAbove = 8,
  kAboveRight = 9,
};

// The one placement rule: the popup of `size` (width and height used) goes on
// the asked side of `anchor`, flipped to the other side when it does not fit
// in `screen` there but does on the other side, then moved along the
// anchor's edge to stay inside `screen` as far as it can.
Rect place_popup(const Rect& anchor, const Rect& size, const Rect& screen, int placement);

}  // namespace engine::page
