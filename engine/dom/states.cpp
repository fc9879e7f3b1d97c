#include "engine/dom/states.h"

#include <array>
#include <utility>

namespace engine::dom {

std::optional<unsigned> state_from_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, unsigned>, 14> kNames{{
      {"link", kStateLink},
      {"hover", kStateHover},
      {"active", kStateActive},
      {"focus", kStateFocus},
      {"visited", kStateVisited},
      {"current", kStateCurrent},
      {"checked", kStateChecked},
      {"disabled", kStateDisabled},
      {"read-only", kStateReadOnly},
      {"expanded", kStateExpanded},
      {"collapsed", kStateCollapsed},
      {"owns-popup", kStateOwnsPopup},
      {"busy", kStateBusy},
      {"popup", kStatePopup},
  }};
  for (const auto& [n, bit] : kNames) {
    if (n == name) return bit;
  }
  return std::nullopt;
}

}  // namespace engine::dom
