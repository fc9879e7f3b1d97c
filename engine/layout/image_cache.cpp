#include "layout/image_cache.h"

#include <cstring>

namespace engine::layout {
namespace {

struct Reader {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<Reader*>(closure);
  if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decode(const std::string* bytes) {
  if (!bytes) return nullptr;
  Reader reader{bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_bytes, &reader);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

}  // namespace

ImageCache::~ImageCache() {
  for (auto& [url, surface] : images_) {
    if (surface) cairo_surface_destroy(surface);
  }
}

cairo_surface_t* ImageCache::find(std::string_view url) {
  if (url.empty()) return nullptr;
  auto it = images_.find(url);
  if (it == images_.end()) it = images_.emplace(std::string(url), decode(resources_.resolve(url))).first;
  return it->second;
}

std::optional<Size> ImageCache::size(std::string_view url) {
  cairo_surface_t* surface = find(url);
  if (!surface) return std::nullopt;
  return Size{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

std::string_view url_of(std::string_view value) {
  if (value.substr(0, 4) != "url(" || value.back() != ')') return {};
  value = value.substr(4, value.size() - 5);
  while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
    value.remove_suffix(1);
  return value;
}

}  // namespace engine::layout
