#include "base/core_links.h"

namespace TeGui {

core_links& core() {
  static core_links links;
  return links;
}

}  // namespace TeGui
