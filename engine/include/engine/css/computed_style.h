#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::css {

// The style of one element after the cascade: every property that any rule,
// the style attribute or code gave it, plus the inherited ones. Layout reads
// the properties it knows; code reads "behavior", "visibility", "display" and
// the custom "-name" properties back.
class ComputedStyle {
 public:
  using Property = std::pair<std::string, std::string>;

  std::optional<std::string_view> get(std::string_view name) const;
  const std::vector<Property>& properties() const { return properties_; }  // sorted by name
  const std::vector<std::string>& behaviors() const { return behaviors_; }
  std::string_view display() const;     // "inline" when nothing says otherwise
  std::string_view visibility() const;  // "visible" when nothing says otherwise
  bool operator==(const ComputedStyle& other) const { return properties_ == other.properties_; }

  void set(std::string_view name, std::string_view value);
  void set_behaviors(std::vector<std::string> names);

 private:
  std::vector<Property> properties_;
  std::vector<std::string> behaviors_;
};

}  // namespace engine::css
