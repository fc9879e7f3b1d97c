#pragma once
// How page windows load: the media type follows the desktop's high-contrast
// setting, read again before every load so that a change applies from the
// next page on.

#include <functional>
#include <string>
#include <string_view>

#include "engine/page/page_view.h"

namespace TeGui {

// The one rule for high contrast on Linux desktops: the GTK theme in use
// ($GTK_THEME, else the desktop's theme name) is a high-contrast theme when
// its name contains "HighContrast", in any case ("HighContrast",
// "HighContrastInverse", "Adwaita:HighContrast").
bool is_high_contrast_theme(std::string_view theme_name);

// Where the theme name comes from; the GTK host replaces the default (which
// reads $GTK_THEME alone) with one that also asks GTK's settings.
using theme_source = std::function<std::string()>;
void set_theme_source(theme_source source);
std::string current_theme_name();

std::string current_media_type();  // "contrast-screen" or "screen"

// Sets the media type, then loads the program's page `id`; false when the
// page is missing or empty.
bool load_page(engine::page::PageView& view, int id);

}  // namespace TeGui
