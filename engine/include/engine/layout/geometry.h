#pragma once

#include <algorithm>

namespace engine::layout {

// Layout works in whole device pixels so that boxes, hit tests and dumps are
// the same on every run; text is measured in Pango units and rounded up.
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(Point p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
  Rect translated(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
  Rect intersected(const Rect& o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
  }
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    int l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
};

// Widths of the four sides of margin, border or padding.
struct Edges {
  int top = 0;
  int right = 0;
  int bottom = 0;
  int left = 0;
  bool operator==(const Edges&) const = default;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

inline Rect shrink(const Rect& r, const Edges& e) {
  return {r.x + e.left, r.y + e.top, std::max(0, r.width - e.horizontal()),
          std::max(0, r.height - e.vertical())};
}
inline Rect grow(const Rect& r, const Edges& e) {
  return {r.x - e.left, r.y - e.top, r.width + e.horizontal(), r.height + e.vertical()};
}

}  // namespace engine::layout
