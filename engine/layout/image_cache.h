#pragma once

#include <cairo.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dom/node.h"
#include "engine/dom/resources.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// PNG images of a page's "res:" addresses, decoded once by cairo and kept
// for layout (natural sizes) and painting. An address that names no PNG
// resource gives no image.
class ImageCache {
 public:
  explicit ImageCache(const dom::Resources& resources) : resources_(resources) {}
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  cairo_surface_t* find(std::string_view url);
  std::optional<Size> size(std::string_view url);

 private:
  const dom::Resources& resources_;
  std::map<std::string, cairo_surface_t*, std::less<>> images_;  // null: not an image
};

// The natural size of a replaced element (an image, a built-in control), if it is one.
std::optional<Size> natural_size(ImageCache& images, const dom::Node& node);

// The address inside "url(...)", quotes removed; empty for "none".
std::string_view url_of(std::string_view css_value);

}  // namespace engine::layout
