#include "tecore/util/string_util.h"

namespace TeCore {

std::u16string StringUtil::StringToWString(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char byte : text) {
    // Sign extension is the defined mapping: stored files and peers rely on it.
    out.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(byte))));
  }
  return out;
}

std::string StringUtil::WStringToString(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t unit : text) out.push_back(static_cast<char>(unit & 0xFF));
  return out;
}

}  // namespace TeCore
