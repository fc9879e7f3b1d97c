/*
 * Stores an element's style compactly: a bit mask of the properties that are set, their slots
 * packed in property order, a name-sorted list of custom properties, and the behavior names. Typed
 * getters fall back to the property's initial value when it is unset, while `get` reports it as
 * missing. Comparing two styles tells how much work a change calls for.
 */
#include "engine/css/computed_style.h"

#include <algorithm>

#include "css/values.h"

namespace engine::css {
namespace {

// The list must be sorted by name. The result is only the place where the name belongs, so callers
// still have to check for the end and for an equal name.
template <typename List>
auto by_name(List& list, std::string_view name) {
  return std::lower_bound(list.begin(), list.end(), name,
                          [](const auto& p, std::string_view n) { return p.first < n; });
}

}  // namespace

ComputedStyle::ComputedStyle() = default;

// The returned view points into strings this style owns, so it must not outlive the style or a
// change to that entry.
std::optional<std::string_view> ComputedStyle::get(std::string_view name) const {
  if (name == "behavior") {
    if (behaviors_.empty()) return std::nullopt;
    return std::string_view(behavior_text_);
  }
  if (auto property = property_from_name(name)) {
    const Slot& s = slot(*property);
    if (!s.set) return std::nullopt;
    return std::string_view(s.text);
  }
  auto it = by_name(custom_, name);
  if (it == custom_.end() || it->first != name) return std::nullopt;
  return std::string_view(it->second);
}

Length ComputedStyle::length(Property property) const {
  const Slot& s = slot(property);
  return s.set ? s.length : initial_slot(property).length;
}

Color ComputedStyle::color(Property property) const {
  const Slot& s = slot(property);
  return s.set ? s.color : initial_slot(property).color;
}

std::string_view ComputedStyle::keyword(Property property) const {
  const Slot& s = slot(property);
  return s.set ? std::string_view(s.text) : std::string_view(initial_slot(property).text);
}

double ComputedStyle::number(Property property) const {
  const Slot& s = slot(property);
  return s.set ? s.number : initial_slot(property).number;
}

const ComputedStyle::Slot& ComputedStyle::unset_slot() {
  static const Slot kUnset;
  return kUnset;
}

// With only properties 2 and 5 set, bits 2 and 5 are on and `slots_` holds their values at 0 and
// 1. The mask has 64 bits, so the property count must not exceed that.
void ComputedStyle::assign(const Slots& slots) {
  set_ = 0;
  slots_.clear();
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    if (!slots[i].set) continue;
    set_ |= std::uint64_t{1} << i;
    slots_.push_back(slots[i]);
  }
  slots_.shrink_to_fit();
}

// The strongest impact among the differing properties wins, and the loop stops at relayout.
Impact ComputedStyle::impact_since(const ComputedStyle& before) const {
  Impact impact = Impact::none;
  for (std::size_t i = 0; i < kPropertyCount && impact != Impact::relayout; ++i) {
    auto property = static_cast<Property>(i);
    if (slot(property) == before.slot(property)) continue;
    impact = std::max(impact, property_info(property).impact);
  }
  // Generated text is laid out like the element's own.
  if (get("content") != before.get("content")) impact = Impact::relayout;
  return impact;
}

bool ComputedStyle::operator==(const ComputedStyle& other) const {
  // The mask has to be compared as well, since equal packed slots may belong to different
  // properties. The joined behavior text is left out because it follows from the names.
  return set_ == other.set_ && slots_ == other.slots_ && custom_ == other.custom_ &&
         behaviors_ == other.behaviors_;
}

void ComputedStyle::set_custom(std::string_view name, std::string_view text) {
  auto it = by_name(custom_, name);
  if (it != custom_.end() && it->first == name) {
    it->second = std::string(text);
    return;
  }
  // Inserting at the place found keeps the list sorted, which the binary search relies on.
  custom_.emplace(it, std::string(name), std::string(text));
}

void ComputedStyle::set_behaviors(std::vector<std::string> names) {
  behaviors_ = std::move(names);
  behavior_text_.clear();
  for (const auto& name : behaviors_) {
    if (!behavior_text_.empty()) behavior_text_ += ' ';
    behavior_text_ += name;
  }
}

}  // namespace engine::css
