/*
 * Builds the resource table on first use by splitting each embedded file name at its last dot:
 * "core.css" becomes name "core", type "css".
 */
#include "base/program_resources.h"

#include <string>

namespace TeGui {

const engine::dom::Resources& program_resources() {
  static const engine::dom::Resources resources = [] {
    engine::dom::Resources all;
    for (const embedded_file& file : embedded_files()) {
      std::size_t dot = file.name.rfind('.');
      all.add(file.name.substr(0, dot), dot == std::string_view::npos ? "" : file.name.substr(dot + 1),
              std::string(file.bytes));
    }
    return all;
  }();
  return resources;
}

}  // namespace TeGui
