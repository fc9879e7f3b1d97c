#pragma once
// Counts the pixels of a painted PNG (render_to_png) that a predicate on
// their 0xRRGGBB colour accepts: how a test sees that a block is painted.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace TeGui::testing {

inline int count_pixels(const std::string& png, const std::function<bool(uint32_t rgb)>& accept) {
  struct Reader {
    const std::string& bytes;
    size_t offset = 0;
  } reader{png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* from = static_cast<Reader*>(closure);
        if (from->offset + length > from->bytes.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(from->bytes.data() + from->offset, length, data);
        from->offset += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  int count = 0;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
        if (accept(row[x] & 0xFFFFFF)) ++count;
    }
  }
  cairo_surface_destroy(image);
  return count;
}

// Strong red, as the pages paint their error texts.
inline bool is_error_red(uint32_t rgb) {
  const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 150 && g < 110 && b < 110;
}

}  // namespace TeGui::testing
