/*
 * Helpers that lay a page out at a fixed size and read the outcome back as boxes or pixels.
 * LaidOutPage pins the fonts, adds two generated pictures, loads the markup and updates the
 * layout, in that order, so that text is measured with the pinned fonts and images are found. The
 * PNG functions work in memory through cairo's stream callbacks.
 */
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/layout/page_layout.h"
#include "engine/testing/test_page.h"

namespace engine::testing {

// A plain PNG of one colour, for pages that show images.
inline std::string solid_png(int width, int height, double r, double g, double b) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        // Cairo delivers the file in pieces, so each is appended to the string passed as closure.
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

// A PNG read back for looking at pixels; the caller destroys it.
inline cairo_surface_t* image_of(const std::string& png) {
  struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
  } reader{png};
  return cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* from = static_cast<Reader*>(closure);
        // A short read becomes an error surface, which red_at checks for.
        if (from->at + length > from->bytes.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(from->bytes.data() + from->at, length, out);
        from->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

// The red channel of a pixel (255 when the image did not read).
inline int red_at(cairo_surface_t* image, int x, int y) {
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return 255;
  const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
  std::uint32_t pixel = 0;
  // Rows are a stride apart and a pixel is a native-endian 32-bit value with red in bits 16 to 23.
  std::copy_n(row + x * 4, 4, reinterpret_cast<unsigned char*>(&pixel));
  return static_cast<int>((pixel >> 16) & 0xff);
}

// Opened as binary because images are read this way too; a file that cannot be opened yields an
// empty string.
inline std::string read_fixture(const std::string& name) {
  std::ifstream file(std::string(ENGINE_FIXTURE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A page laid out at a size, with the test fonts pinned.
struct LaidOutPage {
  TestPage page;
  // Must stay declared after page, whose view it is taken from.
  layout::PageLayout& layout = page.view().layout();

  LaidOutPage(std::string_view html, int width, int height) {
    pin_test_fonts();
    page.add_resources(
        {{"logo.png", solid_png(40, 24, 0.2, 0.5, 0.9)}, {"stripe.png", solid_png(8, 8, 0.9, 0.6, 0.1)}});
    page.load(html);
    layout.set_viewport({width, height});
    layout.update();
  }
  layout::Rect box(std::string_view selector, layout::BoxArea area = layout::BoxArea::border) {
    // No laid-out box has a negative size, so a missing one fails its comparison.
    return layout.box(page.find(selector), area).value_or(layout::Rect{-1, -1, -1, -1});
  }
};

}  // namespace engine::testing
