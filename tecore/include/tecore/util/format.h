#pragma once
// The one formatter for printf-style templates (texts of the message table,
// page templates, file names). Arguments are typed values, never a va_list,
// so a template from a page, a file or the network can never read memory it
// was not given.
//
// Conversions: %d %i (signed), %u, %x %X (unsigned), %s %ls %S (text), %c,
// and %%; flags '-' and '0', a decimal width, and the length modifiers
// h, l, ll, z are accepted and ignored for the value's size. A conversion with
// no argument left, or a '%' that starts no known conversion, is copied to the
// output as written. Narrow templates and texts are UTF-8.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace TeCore {

class FormatArg {
 public:
  using Value = std::variant<int64_t, uint64_t, std::string_view, std::u16string_view>;

  FormatArg(int v) : value_(int64_t{v}) {}
  FormatArg(long v) : value_(int64_t{v}) {}
  FormatArg(long long v) : value_(int64_t{v}) {}
  FormatArg(unsigned v) : value_(uint64_t{v}) {}
  FormatArg(unsigned long v) : value_(uint64_t{v}) {}
  FormatArg(unsigned long long v) : value_(uint64_t{v}) {}
  FormatArg(const char* v) : value_(std::string_view(v ? v : "")) {}
  FormatArg(const std::string& v) : value_(std::string_view(v)) {}
  FormatArg(std::string_view v) : value_(v) {}
  FormatArg(const char16_t* v) : value_(std::u16string_view(v ? v : u"")) {}
  FormatArg(const std::u16string& v) : value_(std::u16string_view(v)) {}
  FormatArg(std::u16string_view v) : value_(v) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

std::string format(std::string_view pattern, std::initializer_list<FormatArg> args);
std::u16string format(std::u16string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace TeCore
