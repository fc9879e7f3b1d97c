/*
 * Turns each template argument into a stored value, escaped unless it comes through markup(), and
 * lends the formatter a view of it.
 */
#include "common/page_template.h"

#include "common/markup_text.h"

namespace TeGui {

template_arg::template_arg(std::u16string_view text) : value_(escape_markup(text)) {}

template_arg template_arg::markup(std::u16string_view markup) {
  template_arg arg;
  arg.value_ = std::u16string(markup);
  return arg;
}

TeCore::FormatArg template_arg::format_arg() const {
  return std::visit([](const auto& value) { return TeCore::FormatArg(value); }, value_);
}

}  // namespace TeGui
