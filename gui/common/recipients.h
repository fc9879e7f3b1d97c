#pragma once
// What separates recipients typed into a recipients box: ASCII and full-width
// semicolons and commas, and the blank.

namespace TeGui {

inline constexpr char16_t kRecipientSeparators[] = u";,\uFF0C\uFF1B ";

}  // namespace TeGui
