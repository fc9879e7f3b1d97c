#pragma once

namespace engine::events {

// Virtual-key codes of the keys the engine and the program act on, as key-down
// and key-up events carry them.
enum KeyCode : unsigned {
  kVkBackspace = 8,
  kVkTab = 9,
  kVkEnter = 13,
  kVkEscape = 27,
  kVkSpace = 32,
  kVkPageUp = 33,
  kVkPageDown = 34,
  kVkEnd = 35,
  kVkHome = 36,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkDelete = 46,
  kVkA = 'A',
  kVkC = 'C',
  kVkV = 'V',
  kVkX = 'X',
};

}  // namespace engine::events
