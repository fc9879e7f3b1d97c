#pragma once
// The relative time text of lists and conversations: the short date or time,
// followed by how long ago it was when that is less than 30 days.

#include <cstdint>
#include <string>

namespace TeGui {

std::u16string smart_time_text(std::uint32_t time);

}  // namespace TeGui
