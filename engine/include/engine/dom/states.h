#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace engine::dom {

// Element states: flags that code and input set on elements and that style
// rules test with pseudo-classes. They are never written out as markup.
enum State : unsigned {
  kStateLink = 0x1,
  kStateHover = 0x2,
  kStateActive = 0x4,
  kStateFocus = 0x8,
  kStateVisited = 0x10,
  kStateCurrent = 0x20,
  kStateChecked = 0x40,
  kStateDisabled = 0x80,
  kStateReadOnly = 0x100,
  kStateExpanded = 0x200,
  kStateCollapsed = 0x400,
  kStateOwnsPopup = 0x10000,
  kStateFocusVisible = 0x20000,  // the focus came from the keyboard or from code
  kStateBusy = 0x80000,
  kStatePopup = 0x8000000,
};

struct StateName {
  std::string_view name;
  unsigned bit;
};

// Every state with its pseudo-class name, in bit order.
inline constexpr std::array<StateName, 15> kStateNames{{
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
    {"focus-visible", kStateFocusVisible},
    {"busy", kStateBusy},
    {"popup", kStatePopup},
}};

// The state a pseudo-class name stands for ("checked" -> kStateChecked), or
// nothing for a name that is not a state.
std::optional<unsigned> state_from_name(std::string_view name);

}  // namespace engine::dom
