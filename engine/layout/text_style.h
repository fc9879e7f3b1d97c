#pragma once

#include <pango/pango.h>

#include <string>

#include "engine/css/computed_style.h"

namespace engine::layout {

// The Pango font of a computed style (family list, absolute pixel size,
// weight, slant); the caller frees it.
PangoFontDescription* font_of(const css::ComputedStyle& style);

// The ascent and descent of a style's font in whole pixels (rounded up).
// Pango works them out by shaping a sample text, so they are asked once per
// font and context and kept.
struct FontExtents {
  int ascent = 0;
  int descent = 0;
};
FontExtents font_extents(PangoContext* context, const css::ComputedStyle& style);

// Appends to `key` what of a style decides the size of its text: the font
// and the spacing that add_run_attributes() sets (not the paint-only ones).
void append_metrics_key(std::string& key, const css::ComputedStyle& style);

// Adds the attributes of one styled run to `list`: the font, letter
// spacing and line height always; colour and underline when `paint`.
void add_run_attributes(PangoAttrList* list, const css::ComputedStyle& style, int start, int end, bool paint);

// Whether white space collapses and lines wrap under "white-space".
bool collapses_space(const css::ComputedStyle& style);
bool wraps(const css::ComputedStyle& style);

}  // namespace engine::layout
