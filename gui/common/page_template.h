#pragma once
// Filling a page template (a row, a bubble, a notifier line read from the
// page) through the project's formatter. Text arguments are escaped, so the
// same argument is safe in element text and in a quoted attribute value;
// markup arguments are markup this program made (linked_markup, another
// filled template) and go in as they are.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tecore/util/format.h"
#include "tecore/util/utf.h"

namespace TeGui {

class template_arg {
 public:
  // Text from the network, the phone or the user: escaped.
  template_arg(std::u16string_view text);
  template_arg(const std::u16string& text) : template_arg(std::u16string_view(text)) {}
  template_arg(const char16_t* text) : template_arg(std::u16string_view(text)) {}
  template_arg(int number) : value_(std::int64_t{number}) {}
  template_arg(long number) : value_(std::int64_t{number}) {}
  template_arg(unsigned number) : value_(std::uint64_t{number}) {}
  // Markup made by this program.
  static template_arg markup(std::u16string_view markup);

  // Views this argument: valid while it lives.
  TeCore::FormatArg format_arg() const;

 private:
  template_arg() = default;
  std::variant<std::u16string, std::int64_t, std::uint64_t> value_;
};

// `page_template` with its %s, %d, %u ... conversions filled in order.
template <typename... Args>
std::u16string fill_template(std::u16string_view page_template, const Args&... args) {
  // The arguments live to the end of the statement, past the formatting.
  return TeCore::format(page_template, {template_arg(args).format_arg()...});
}

// The same for a template read from the engine (UTF-8); the result is UTF-8.
template <typename... Args>
std::string fill_template(std::string_view page_template, const Args&... args) {
  return TeCore::utf16_to_utf8(
      fill_template(std::u16string_view(TeCore::utf8_to_utf16(page_template)), args...));
}

}  // namespace TeGui
