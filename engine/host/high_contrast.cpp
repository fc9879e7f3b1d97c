/*
 * Recognises a high-contrast theme by its name, ignoring case: "HighContrastInverse" matches,
 * "High-Contrast" does not, as the letters must be contiguous.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/host/desktop_services.h"

namespace engine::host {

bool is_high_contrast_theme(std::string_view theme_name) {
  std::string lower(theme_name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("highcontrast") != std::string::npos;
}

}  // namespace engine::host
