#include "engine/layout/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include "layout/pango_context.h"

namespace engine::layout {

void FontSystem::Impl::make(FcConfig* config) {
  release();
  font_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map), config);
  context = pango_font_map_create_context(font_map);
  // Unhinted metrics keep widths linear in the font size and equal between
  // the screen and images; grey antialiasing keeps PNGs free of subpixel colour.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 96);
  // Han characters take their Simplified Chinese forms, as the pages are written in Chinese.
  pango_context_set_language(context, pango_language_from_string("zh-cn"));
  pango_context_set_round_glyph_positions(context, FALSE);
}

void FontSystem::Impl::release() {
  if (context) g_object_unref(context);
  // Fonts still cached keep the font map alive; shutting it down drops them
  // so that the map and its fontconfig set are freed with the last reference.
  if (font_map) pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(font_map));
  if (font_map) g_object_unref(font_map);
  context = nullptr;
  font_map = nullptr;
}

FontSystem::FontSystem() : impl_(std::make_unique<Impl>()) { impl_->make(nullptr); }

FontSystem::~FontSystem() { impl_->release(); }

FontSystem& FontSystem::shared() {
  static FontSystem fonts;
  return fonts;
}

bool FontSystem::pin_files(const std::vector<std::string>& paths) {
  FcConfig* config = FcConfigCreate();
  for (const auto& path : paths) {
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      FcConfigDestroy(config);
      return false;
    }
  }
  impl_->make(config);
  FcConfigDestroy(config);  // the font map holds its own reference
  ++generation_;
  return true;
}

std::vector<std::string> FontSystem::noto_cjk_files() {
  std::vector<std::string> files;
  for (const char* style : {"Regular", "Bold"}) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)).find("Noto Sans CJK") != std::string::npos)
      files.emplace_back(reinterpret_cast<char*>(file));
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  return files;
}

}  // namespace engine::layout
