/*
 * Cuts a number to its last kNumberKeyLength units, so numbers that differ only before them share
 * a key.
 */
#include "tecore/model/number_key.h"

namespace TeCore::Mdl {

std::u16string number_key(std::u16string_view number) {
  if (number.size() <= kNumberKeyLength) return std::u16string(number);
  return std::u16string(number.substr(number.size() - kNumberKeyLength));
}

std::u16string number_key(const Message& message) { return number_key(message.number); }

}  // namespace TeCore::Mdl
