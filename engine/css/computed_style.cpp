#include "engine/css/computed_style.h"

#include <algorithm>

namespace engine::css {

std::optional<std::string_view> ComputedStyle::get(std::string_view name) const {
  auto it = std::lower_bound(properties_.begin(), properties_.end(), name,
                             [](const Property& p, std::string_view n) { return p.first < n; });
  if (it == properties_.end() || it->first != name) return std::nullopt;
  return std::string_view(it->second);
}

std::string_view ComputedStyle::display() const { return get("display").value_or("inline"); }

std::string_view ComputedStyle::visibility() const { return get("visibility").value_or("visible"); }

void ComputedStyle::set(std::string_view name, std::string_view value) {
  auto it = std::lower_bound(properties_.begin(), properties_.end(), name,
                             [](const Property& p, std::string_view n) { return p.first < n; });
  if (it != properties_.end() && it->first == name) {
    it->second = std::string(value);
    return;
  }
  properties_.emplace(it, std::string(name), std::string(value));
}

void ComputedStyle::set_behaviors(std::vector<std::string> names) {
  behaviors_ = std::move(names);
  std::string joined;
  for (const auto& name : behaviors_) joined += (joined.empty() ? "" : " ") + name;
  if (joined.empty()) {
    auto it = std::find_if(properties_.begin(), properties_.end(),
                           [](const Property& p) { return p.first == "behavior"; });
    if (it != properties_.end()) properties_.erase(it);
    return;
  }
  set("behavior", joined);
}

}  // namespace engine::css
