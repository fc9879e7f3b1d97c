/*
 * Decodes an image when its URL is first asked for and keeps it until the cache is destroyed.
 * `find` and `size` go through `image`, so they share its entries. The cache owns the surfaces,
 * and callers only borrow them.
 */
#include "layout/image_cache.h"

#include "layout/image_decode.h"

namespace engine::layout {

ImageCache::~ImageCache() {
  for (auto& [url, image] : images_) {
    for (cairo_surface_t* frame : image.frames) cairo_surface_destroy(frame);
  }
}

const Image* ImageCache::image(std::string_view url) {
  if (url.empty()) return nullptr;
  auto it = images_.find(url);
  if (it == images_.end()) {
    const std::string* bytes = resources_.resolve(url);
    // A failed lookup is stored as an image without frames, so it is not tried again.
    it = images_.emplace(std::string(url), bytes ? decode_image(*bytes) : Image{}).first;
  }
  return it->second.frames.empty() ? nullptr : &it->second;
}

cairo_surface_t* ImageCache::find(std::string_view url) {
  const Image* found = image(url);
  return found ? found->frames.front() : nullptr;
}

std::optional<Size> ImageCache::size(std::string_view url) {
  cairo_surface_t* surface = find(url);
  if (!surface) return std::nullopt;
  return Size{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

std::string_view url_of(std::string_view value) {
  if (value.substr(0, 4) != "url(" || value.back() != ')') return {};
  // Drops the five characters around the address: `url("a.png")` has 12, leaving 7 with the
  // quotes, which the loops then strip.
  value = value.substr(4, value.size() - 5);
  while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
    value.remove_suffix(1);
  return value;
}

}  // namespace engine::layout
