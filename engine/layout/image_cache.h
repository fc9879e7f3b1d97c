#pragma once

#include <cairo.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/node.h"
#include "engine/dom/resources.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// A decoded image: one frame, or the frames of an animation with how long
// each stays up (milliseconds).
struct Image {
  std::vector<cairo_surface_t*> frames;
  std::vector<int> delays;
  bool animated() const { return frames.size() > 1; }
};

// The images of a page's "res:" addresses, decoded once and kept for layout
// (natural sizes) and painting: PNG by cairo, anything else gdk-pixbuf
// reads (GIF animations included). An address that names no image
// resource gives no image.
class ImageCache {
 public:
  explicit ImageCache(const dom::Resources& resources) : resources_(resources) {}
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The first frame.
  cairo_surface_t* find(std::string_view url);
  const Image* image(std::string_view url);
  std::optional<Size> size(std::string_view url);

 private:
  const dom::Resources& resources_;
  std::map<std::string, Image, std::less<>> images_;  // no frames: not an image
};

// Elements that show the image their `src` names.
inline bool shows_source_image(const dom::Node& node) { return node.tag == "img" || node.tag == "picture"; }

// The natural size of a replaced element (an image, a built-in control), if it is one.
std::optional<Size> natural_size(ImageCache& images, const dom::Node& node);

// The address inside "url(...)", quotes removed; empty for "none".
std::string_view url_of(std::string_view css_value);

}  // namespace engine::layout
