#pragma once

#include <array>
#include <bit>
#include <cstdint>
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
  using Slots = std::array<Slot, kPropertyCount>;
  // An unset property reads as a default slot (`set` false).
  const Slot& slot(Property property) const {
    std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(property);
    if (!(set_ & bit)) return unset_slot();
    return slots_[static_cast<std::size_t>(std::popcount(set_ & (bit - 1)))];
  }
  // Keeps the slots that are set, and only those.
  void assign(const Slots& slots);
  void set_custom(std::string_view name, std::string_view text);
  void set_behaviors(std::vector<std::string> names);
  const std::vector<std::pair<std::string, std::string>>& custom() const { return custom_; }

 private:
  static const Slot& unset_slot();

  // Most elements set a handful of the properties: one bit per property,
  // and the set slots in property order.
  static_assert(kPropertyCount <= 64, "one bit per property");
  std::uint64_t set_ = 0;
  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, std::string>> custom_;  // sorted by name
  std::vector<std::string> behaviors_;
  std::string behavior_text_;
};

}  // namespace engine::css
