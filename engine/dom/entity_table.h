#pragma once

#include <array>
#include <string_view>

namespace engine::dom {

struct NamedEntity {
  std::string_view name;  // without '&' and ';'
  char32_t first;
  char32_t second;  // 0 for references to one code point
};

// The longest name in the table.
constexpr std::size_t kLongestEntityName = 31;

extern const std::array<NamedEntity, 2125> kNamedEntities;

}  // namespace engine::dom
