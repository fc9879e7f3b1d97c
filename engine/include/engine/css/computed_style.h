#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/css/properties.h"

namespace engine::css {

// The style of one element after the cascade. The properties the engine
// knows are held as typed computed values (lengths made absolute where the
// font decides them, colours, keywords), shorthands expanded into their
// parts, inherited ones taken over from the parent's computed values. Every
// property set or inherited is also readable as the text it was written with,
// which is how code reads "behavior", "visibility" and the custom "-name"
// properties back. Shorthands ("margin", "border", "font") are read through
// their parts.
class ComputedStyle {
 public:
  ComputedStyle();

  // The text of a property set by a rule, the style attribute or code, or inherited.
  std::optional<std::string_view> get(std::string_view name) const;
  const std::vector<std::string>& behaviors() const { return behaviors_; }

  // Typed values: the value set or inherited, else the property's initial value.
  bool is_set(Property property) const { return slot(property).set; }
  Length length(Property property) const;
  Color color(Property property) const;
  std::string_view keyword(Property property) const;
  double number(Property property) const;
  float font_size_px() const { return length(Property::font_size).value; }
  std::string_view display() const { return keyword(Property::display); }
  std::string_view visibility() const { return keyword(Property::visibility); }

  // What moving from `before` to this style needs: nothing, a repaint or a relayout.
  Impact impact_since(const ComputedStyle& before) const;
  bool operator==(const ComputedStyle& other) const;

  // Building, for the cascade.
  struct Slot {
    std::string text;
    Length length;
    Color color;
    double number = 0;
    bool set = false;
    bool operator==(const Slot& other) const = default;
  };
  const Slot& slot(Property property) const { return slots_[static_cast<std::size_t>(property)]; }
  Slot& slot(Property property) { return slots_[static_cast<std::size_t>(property)]; }
  void set_custom(std::string_view name, std::string_view text);
  void set_behaviors(std::vector<std::string> names);
  const std::vector<std::pair<std::string, std::string>>& custom() const { return custom_; }

 private:
  std::array<Slot, kPropertyCount> slots_;
  std::vector<std::pair<std::string, std::string>> custom_;  // sorted by name
  std::vector<std::string> behaviors_;
  std::string behavior_text_;
};

}  // namespace engine::css
