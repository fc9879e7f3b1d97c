#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "engine/dom/resources.h"

namespace engine::host {

// One of the program's images ("res:name.png") as a pixbuf the caller owns;
// null when it is missing or does not decode.
GdkPixbuf* load_image(const dom::Resources& resources, const std::string& url);

}  // namespace engine::host
