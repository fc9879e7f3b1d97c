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

std::u16string StringUtil::html_encode(const std::u16string& text) {
  std::u16string out = text;
  for (const HTMLReplace& code : codes) {
    const std::u16string_view from(code.text), to(code.escape);
    // The search resumes behind each inserted escape, so nothing is escaped twice.
    for (std::size_t pos = out.find(from); pos != std::u16string::npos;
         pos = out.find(from, pos + to.size())) {
      out.replace(pos, from.size(), to);
    }
  }
  return out;
}

}  // namespace TeCore
