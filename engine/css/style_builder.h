#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/css/computed_style.h"

namespace engine::css {

// Builds one element's computed style from its declarations, applied in
// cascade order (the last one of a property wins): shorthands are expanded
// as they come, and `finish` resolves the winners into computed values,
// font size first, so that "em" means the element's own font.
class StyleBuilder {
 public:
  explicit StyleBuilder(const ComputedStyle* parent) : parent_(parent) {}

  void apply(std::string_view name, std::string_view value);
  ComputedStyle finish();

 private:
  void specify(Property property, std::string_view value);
  void apply_behavior(std::string_view value);
  void apply_sides(const std::array<Property, 4>& sides, std::string_view value);
  void apply_border(const std::vector<Property>& sides, std::string_view value);
  void apply_background(std::string_view value);
  void apply_outline(std::string_view value);
  void apply_font(std::string_view value);
  void resolve(Property property, float font_px, float parent_font_px);
  void resolve_border_defaults();
  // Reading what is built so far: the value set, else the initial one.
  bool is_set(Property property) const { return slots_[static_cast<std::size_t>(property)].set; }
  const ComputedStyle::Slot& current(Property property) const;

  const ComputedStyle* parent_;
  std::array<std::optional<std::string>, kPropertyCount> specified_;
  ComputedStyle::Slots slots_;
  ComputedStyle style_;
  std::vector<std::string> behaviors_;
};

}  // namespace engine::css
