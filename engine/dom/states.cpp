/*
 * Finds the bit of a state by its exact name; an unknown name gives nullopt.
 */
#include "engine/dom/states.h"

namespace engine::dom {

std::optional<unsigned> state_from_name(std::string_view name) {
  for (const auto& [n, bit] : kStateNames) {
    if (n == name) return bit;
  }
  return std::nullopt;
}

}  // namespace engine::dom
