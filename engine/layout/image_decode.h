#pragma once

#include <string>

#include "layout/image_cache.h"

namespace engine::layout {

// Decodes image bytes: PNG through cairo, other formats through gdk-pixbuf,
// an animation into all the frames of one cycle. No frames on failure.
Image decode_image(const std::string& bytes);

}  // namespace engine::layout
