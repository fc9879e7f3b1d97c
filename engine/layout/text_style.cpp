/*
 * Turns computed styles into what Pango needs: font descriptions, attributes over byte ranges of a
 * text, and cached ascents and descents. font_of() is the common source, used for measuring as
 * well as for the attributes, so both see the same font. Paint attributes are added only on
 * request, which lets text be measured without them.
 */
#include "layout/text_style.h"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace engine::layout {
namespace {

using P = css::Property;

// `bolder` and `lighter` map to fixed weights, without looking at the parent's. Numbers count from
// 100 to 1000; whatever else is given falls back to normal.
PangoWeight weight_of(std::string_view weight) {
  if (weight == "bold" || weight == "bolder") return PANGO_WEIGHT_BOLD;
  if (weight == "lighter") return PANGO_WEIGHT_LIGHT;
  int value = 0;
  auto [end, error] = std::from_chars(weight.data(), weight.data() + weight.size(), value);
  if (error == std::errc() && value >= 100 && value <= 1000) return static_cast<PangoWeight>(value);
  return PANGO_WEIGHT_NORMAL;
}

// Quotes are dropped and commas stay, because Pango takes a plain comma-separated list of
// families.
std::string family_list(const css::ComputedStyle& style) {
  std::string out;
  for (char c : style.get("font-family").value_or("sans-serif")) {
    if (c != '"' && c != '\'') out += c;
  }
  return out;
}

template <typename Attr>
void add(PangoAttrList* list, Attr* attr, int start, int end) {
  // Offsets are in bytes, with `end` exclusive. The list takes ownership of the attribute, so
  // callers must not free it.
  auto* base = reinterpret_cast<PangoAttribute*>(attr);
  base->start_index = static_cast<guint>(start);
  base->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, base);
}

// Spreads 8 bits over 16 so that the ends meet: 255 * 257 is 65535, and 128 becomes 32896.
std::uint16_t wide(std::uint8_t channel) { return static_cast<std::uint16_t>(channel * 257); }

// Metrics by font, for one context at a time: the context is held, so that a
// new one cannot take its address while the numbers are kept.
class ExtentsCache {
 public:
  ~ExtentsCache() { reset(nullptr); }
  FontExtents get(PangoContext* context, PangoFontDescription* font) {
    // The serial changes when the context's settings or fonts do, so numbers measured before that
    // are thrown away even though the context is the same.
    if (context != context_ || pango_context_get_serial(context) != serial_) reset(context);
    gchar* key = pango_font_description_to_string(font);
    auto [it, added] = by_font_.try_emplace(key);
    g_free(key);
    // Only a font not seen since the last reset is measured; the description's string form is the
    // key.
    if (added) {
      PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
      it->second = {to_px_ceil(pango_font_metrics_get_ascent(metrics)),
                    to_px_ceil(pango_font_metrics_get_descent(metrics))};
      pango_font_metrics_unref(metrics);
    }
    return it->second;
  }

 private:
  // Rounds up to whole pixels so that glyphs fit: 12390 units at 1024 per pixel are about 12.1,
  // which gives 13.
  static int to_px_ceil(int units) {
    return static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE));
  }
  void reset(PangoContext* context) {
    by_font_.clear();
    // The new reference is taken before the old one is released. After a serial change both are
    // the same context, which could otherwise be freed in between.
    if (context) g_object_ref(context);
    if (context_) g_object_unref(context_);
    context_ = context;
    serial_ = context ? pango_context_get_serial(context) : 0;
  }
  PangoContext* context_ = nullptr;
  guint serial_ = 0;
  std::unordered_map<std::string, FontExtents> by_font_;
};

}  // namespace

FontExtents font_extents(PangoContext* context, const css::ComputedStyle& style) {
  // One cache per thread, so no lock is needed.
  thread_local ExtentsCache cache;
  PangoFontDescription* font = font_of(style);
  FontExtents extents = cache.get(context, font);
  pango_font_description_free(font);
  return extents;
}

PangoFontDescription* font_of(const css::ComputedStyle& style) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family_list(style).c_str());
  // An absolute size is in device units, here pixels; the plain size setter would take points and
  // scale them by the resolution.
  pango_font_description_set_absolute_size(font, style.font_size_px() * PANGO_SCALE);
  pango_font_description_set_weight(font, weight_of(style.keyword(P::font_weight)));
  std::string_view slant = style.keyword(P::font_style);
  pango_font_description_set_style(font, slant == "italic"    ? PANGO_STYLE_ITALIC
                                         : slant == "oblique" ? PANGO_STYLE_OBLIQUE
                                                              : PANGO_STYLE_NORMAL);
  return font;
}

// Collects the style values that affect measuring; colour and decoration are left out, as they
// only matter for painting. Separators keep neighbouring fields from running together.
void append_metrics_key(std::string& key, const css::ComputedStyle& style) {
  auto add_length = [&](const css::Length& length) {
    key += std::to_string(length.value);
    key += static_cast<char>('0' + static_cast<int>(length.unit));
  };
  key += family_list(style);
  key += '|';
  add_length(style.length(P::font_size));
  key += style.keyword(P::font_weight);
  key += '|';
  key += style.keyword(P::font_style);
  key += '|';
  add_length(style.length(P::letter_spacing));
  add_length(style.length(P::line_height));
  key += ';';
}

void add_run_attributes(PangoAttrList* list, const css::ComputedStyle& style, int start, int end,
                        bool paint) {
  PangoFontDescription* font = font_of(style);
  add(list, pango_attr_font_desc_new(font), start, end);
  // The attribute holds its own copy of the description, so this one can go.
  pango_font_description_free(font);
  css::Length spacing = style.length(P::letter_spacing);
  if (spacing.is_px() && spacing.value != 0)
    add(list, pango_attr_letter_spacing_new(static_cast<int>(spacing.value * PANGO_SCALE)), start, end);
  // Only pixel line heights become an attribute, rounded to a whole pixel first: 19.6 is set as
  // 20.
  css::Length line = style.length(P::line_height);
  if (line.is_px() && line.value > 0)
    add(list, pango_attr_line_height_new_absolute(static_cast<int>(std::lround(line.value)) * PANGO_SCALE),
        start, end);
  if (!paint) return;
  css::Color color = style.color(P::color);
  add(list, pango_attr_foreground_new(wide(color.r), wide(color.g), wide(color.b)), start, end);
  // Hidden text keeps its attributes and its room but is painted almost fully transparent. The
  // alpha is at least 1 because Pango reads 0 as not set, which would draw the text opaque.
  bool hidden = style.visibility() != "visible";
  if (color.a != 255 || hidden)
    add(list, pango_attr_foreground_alpha_new(hidden ? 1 : std::max<std::uint16_t>(1, wide(color.a))), start,
        end);
  std::string_view decoration = style.keyword(P::text_decoration);
  if (decoration.find("underline") != std::string_view::npos)
    add(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
  if (decoration.find("line-through") != std::string_view::npos)
    add(list, pango_attr_strikethrough_new(TRUE), start, end);
}

bool collapses_space(const css::ComputedStyle& style) {
  std::string_view ws = style.keyword(P::white_space);
  return ws != "pre" && ws != "pre-wrap" && ws != "pre-line";
}

// Names the exceptions, so `normal` and unknown keywords wrap.
bool wraps(const css::ComputedStyle& style) {
  std::string_view ws = style.keyword(P::white_space);
  return ws != "nowrap" && ws != "pre";
}

}  // namespace engine::layout
