#pragma once

// Writing the query pages' JSON as UTF-16 text, the way the service does:
// texts go out as they are (only quotes, backslashes and control units are
// escaped), and packed field values go out as "\uXXXX" escapes, one per unit.

#include <cstdint>
#include <string>
#include <string_view>

namespace kilvo::dev {

class JsonText {
 public:
  JsonText& text(std::u16string_view value);
  JsonText& escaped_units(std::u16string_view value);
  JsonText& number(std::int64_t value);
  JsonText& raw(std::u16string_view markup);
  // Writes "," unless `first`; for the element loops.
  JsonText& separator(bool first);

  const std::u16string& str() const { return out_; }

 private:
  void escape(char16_t unit);

  std::u16string out_;
};

}  // namespace kilvo::dev
