/*
 * Decodes PNG bytes held in memory with cairo and compares two decoded images pixel by pixel.
 * expect_golden_png is the entry point for a test: it reads the stored file, decodes both sides
 * into Image objects, checks that they decoded and have equal sizes, and only then lets
 * share_of_differing_pixels walk the raw data. That order matters, because the walk itself checks
 * neither status nor size.
 */
#pragma once

// Comparing painted images: golden PNGs below tests/golden/ (rewritten by
// ENGINE_REBASELINE=1), with room for anti-aliasing differences.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace engine::testing {

struct Image {
  cairo_surface_t* surface = nullptr;
  explicit Image(const std::string& png) {
    struct Reader {
      const std::string& bytes;
      std::size_t at = 0;
    } reader{png};
    // Cairo returns a surface object even when decoding fails, with the error in its status. So
    // ok() can always ask, and the destructor has something to destroy.
    surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          // at never passes the size, so the subtraction cannot wrap; a truncated PNG ends as a
          // read error.
          if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(r->bytes.data() + r->at, length, data);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
  }
  ~Image() { cairo_surface_destroy(surface); }
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // 0xAARRGGBB; 0 outside the image.
  std::uint32_t pixel(int x, int y) const {
    if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    // Cairo wants a flush before its pixel memory is read directly. Rows are stride bytes apart,
    // which may exceed width * 4.
    cairo_surface_flush(surface);
    std::uint32_t value;
    std::memcpy(&value,
                cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4,
                4);
    return value;
  }
};

// Pixels whose channels differ by more than a little (anti-aliasing, a
// different cairo build), as a share of all pixels.
inline double share_of_differing_pixels(const Image& a, const Image& b) {
  cairo_surface_flush(a.surface);
  cairo_surface_flush(b.surface);
  const unsigned char* pa = cairo_image_surface_get_data(a.surface);
  const unsigned char* pb = cairo_image_surface_get_data(b.surface);
  // Bounds and stride come from a alone, so b must have the same size.
  int stride = cairo_image_surface_get_stride(a.surface);
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width() * 4; x += 4) {
      for (int c = 0; c < 4; ++c) {
        // Channel values 100 and 124 still match, 100 and 125 do not. The break counts a pixel
        // once, however many channels differ.
        if (std::abs(pa[y * stride + x + c] - pb[y * stride + x + c]) > 24) {
          ++differing;
          break;
        }
      }
    }
  }
  return static_cast<double>(differing) / (a.width() * a.height());
}

inline void expect_golden_png(const std::string& name, const std::string& png) {
  std::string path = std::string(ENGINE_GOLDEN_DIR) + "/" + name;
  if (const char* flag = std::getenv("ENGINE_REBASELINE"); flag && std::string(flag) == "1") {
    std::ofstream(path, std::ios::binary) << png;
    // No comparison takes place in this mode.
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "missing golden image " << path << " (run with ENGINE_REBASELINE=1)";
  std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Image want(expected), got(png);
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(want.ok() && got.ok());
  ASSERT_EQ(got.width(), want.width());
  ASSERT_EQ(got.height(), want.height());
  // In a 100 x 100 image 19 differing pixels pass (0.0019) and 20 fail.
  EXPECT_LT(share_of_differing_pixels(want, got), 0.002) << "image " << name << " changed";
}

}  // namespace engine::testing
