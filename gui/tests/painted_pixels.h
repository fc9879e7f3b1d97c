#pragma once
// Counts the pixels of a painted PNG (render_to_png) that a predicate on
// their 0xRRGGBB colour accepts: how a test sees that a block is painted.
#include <cstdint>
#include <functional>
#include <string>

#include "painted_image.h"

namespace TeGui::testing {

inline int count_pixels(const std::string& png, const std::function<bool(uint32_t rgb)>& accept) {
  const painted_image image(png);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (accept(image.rgb(x, y))) ++count;
  return count;
}

// Strong red, as the pages paint their error texts.
inline bool is_error_red(uint32_t rgb) {
  const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 150 && g < 110 && b < 110;
}

}  // namespace TeGui::testing
