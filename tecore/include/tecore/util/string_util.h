#pragma once
// Byte-wise conversions that the wire and file formats define, and HTML
// escaping. For real text encodings see tecore/util/utf.h.

#include <string>

namespace TeCore {

class StringUtil {
 public:
  // One UTF-16 unit per byte, each byte widened as a signed 8-bit value:
  // bytes 0x80..0xFF become units 0xFF80..0xFFFF. No code page is involved.
  static std::u16string StringToWString(const std::string& text);
  // One byte per unit: the unit's low eight bits. Reverses StringToWString.
  static std::string WStringToString(const std::u16string& text);

  // One escape of html_encode: every `text` becomes `escape`.
  struct HTMLReplace {
    const char16_t* text;
    const char16_t* escape;
  };
  // "&" first, so that the escapes of "<" and ">" are not escaped again.
  static constexpr HTMLReplace codes[] = {{u"&", u"&amp;"}, {u"<", u"&lt;"}, {u">", u"&gt;"}};

  // Escapes "&", "<" and ">" for HTML text.
  static std::u16string html_encode(const std::u16string& text);

  StringUtil& operator=(const StringUtil&) { return *this; }
};

}  // namespace TeCore
