/*
 * Works out where a popup goes beside its anchor. place_popup hands the placement to vertical or
 * horizontal, which switch to the opposite side only when the asked side lacks room and the other
 * has it, then slide the popup along the anchor's edge to stay on screen. When neither side fits,
 * the asked side is kept.
 */
#include "engine/page/popup_placement.h"

#include <algorithm>

namespace engine::page {
namespace {

// Keeps [start, start + length) inside [low, high) when it fits, else at `low`.
int clamp_span(int start, int length, int low, int high) {
  // In 0 to 1000, a length of 100 at 950 moves to 900. A length of 1200 gives -200, which the max
  // brings back to 0, so the start stays visible.
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

Rect vertical(const Rect& anchor, const Rect& size, const Rect& screen, int placement) {
  bool above = placement >= kAboveLeft;
  bool fits_below = anchor.bottom() + size.height <= screen.bottom();
  bool fits_above = anchor.y - size.height >= screen.y;
  if (above && !fits_above && fits_below) above = false;
  if (!above && !fits_below && fits_above) above = true;
  Rect out{0, 0, size.width, size.height};
  out.y = above ? anchor.y - size.height : anchor.bottom();
  bool right_aligned = placement == kBelowRight || placement == kAboveRight;
  out.x = right_aligned ? anchor.right() - size.width : anchor.x;
  out.x = clamp_span(out.x, size.width, screen.x, screen.right());
  return out;
}

Rect horizontal(const Rect& anchor, const Rect& size, const Rect& screen, int placement) {
  bool left = placement == kLeftOf;
  bool fits_right = anchor.right() + size.width <= screen.right();
  bool fits_left = anchor.x - size.width >= screen.x;
  if (left && !fits_left && fits_right) left = false;
  if (!left && !fits_right && fits_left) left = true;
  Rect out{0, anchor.y, size.width, size.height};
  out.x = left ? anchor.x - size.width : anchor.right();
  out.y = clamp_span(out.y, size.height, screen.y, screen.bottom());
  return out;
}

}  // namespace

Rect place_popup(const Rect& anchor, const Rect& size, const Rect& screen, int placement) {
  if (placement == kLeftOf || placement == kRightOf) return horizontal(anchor, size, screen, placement);
  // Codes that name no side become kBelow, so vertical can tell above from below by comparing with
  // kAboveLeft.
  if (placement < kBelowLeft || placement > kAboveRight || placement == 5) placement = kBelow;
  return vertical(anchor, size, screen, placement);
}

}  // namespace engine::page
