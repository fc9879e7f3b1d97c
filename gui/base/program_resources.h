#pragma once
// The pages, style sheets, fragments, images and text tables built into the
// program, as the engine's resource table ("1000.html", "core.css",
// "notifier.htm", "logo_large.png", "messages_zh.txt"). Nothing is read from
// the working folder.

#include <span>
#include <string_view>

#include "engine/dom/resources.h"

namespace TeGui {

struct embedded_file {
  std::string_view name;  // file name with its extension
  std::string_view bytes;
};

// The files compiled into the program (generated at build time).
std::span<const embedded_file> embedded_files();

// Every embedded file by name and type; built once.
const engine::dom::Resources& program_resources();

}  // namespace TeGui
