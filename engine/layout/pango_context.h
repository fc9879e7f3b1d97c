#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include "engine/layout/fonts.h"

namespace engine::layout {

struct FontSystem::Impl {
  PangoFontMap* font_map = nullptr;
  PangoContext* context = nullptr;
  void make(FcConfig* config);
  void release();
};

// The Pango context of a font system, for layout and painting.
inline PangoContext* pango_context(FontSystem& fonts) { return fonts.impl().context; }

}  // namespace engine::layout
