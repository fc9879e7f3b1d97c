#pragma once
// Reads back a painted page (a PNG from render_to_png), pixel by pixel, so
// that a test can look at what the user would see.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace TeGui::testing {

class painted_image {
 public:
  explicit painted_image(const std::string& png) : png_(png) {
    surface_ = cairo_image_surface_create_from_png_stream(&painted_image::read, this);
  }
  ~painted_image() { cairo_surface_destroy(surface_); }
  painted_image(const painted_image&) = delete;
  painted_image& operator=(const painted_image&) = delete;
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return ok() ? cairo_image_surface_get_width(surface_) : 0; }
  int height() const { return ok() ? cairo_image_surface_get_height(surface_) : 0; }
  // 0xRRGGBB; 0 outside the image.
  std::uint32_t rgb(int x, int y) const {
    if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return pixel & 0xffffff;
  }
  // The red channel, enough to tell a grey thumb from the light track.
  int red(int x, int y) const { return static_cast<int>((rgb(x, y) >> 16) & 0xff); }
  int green(int x, int y) const { return static_cast<int>((rgb(x, y) >> 8) & 0xff); }
  int blue(int x, int y) const { return static_cast<int>(rgb(x, y) & 0xff); }
  // Whether (x, y) shows `color`, give or take a little blending per channel.
  bool shows(int x, int y, std::uint32_t color, int tolerance = 12) const {
    const std::uint32_t seen = rgb(x, y);
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((seen >> shift) & 0xff), b = static_cast<int>((color >> shift) & 0xff);
      if (std::abs(a - b) > tolerance) return false;
    }
    return true;
  }
  // Pixels of the rectangle whose blue stands well above their red: ink of
  // a link, not of grey or black text.
  int bluish(int x, int y, int width, int height) const {
    int found = 0;
    for (int row = y; row < y + height; ++row)
      for (int column = x; column < x + width; ++column) {
        const std::uint32_t pixel = rgb(column, row);
        const int r = static_cast<int>((pixel >> 16) & 0xff), b = static_cast<int>(pixel & 0xff);
        if (b - r > 60) ++found;
      }
    return found;
  }

 private:
  static cairo_status_t read(void* self, unsigned char* out, unsigned int length) {
    auto* image = static_cast<painted_image*>(self);
    if (image->offset_ + length > image->png_.size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, image->png_.data() + image->offset_, length);
    image->offset_ += length;
    return CAIRO_STATUS_SUCCESS;
  }
  const std::string& png_;
  std::size_t offset_ = 0;
  cairo_surface_t* surface_;
};

}  // namespace TeGui::testing
