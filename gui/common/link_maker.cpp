/*
 * Rewrites a message body in one regex pass, going from UTF-16 to UTF-8 and back around it.
 */
#include "common/link_maker.h"

#include <boost/regex.hpp>

#include "tecore/util/utf.h"

namespace TeGui {
namespace {

// Matched on UTF-8: every character the address class holds is ASCII.
const boost::regex& link_pattern() {
  static const boost::regex pattern(R"((u0000)|((https?):((\/\/)|(\\))+[\w\d:#@%\/;\$\(\)~_\?\+-=\.&]*))",
                                    boost::regex::perl);
  return pattern;
}

constexpr const char* kLinkFormat = "(?1)(?2\n)(?3\n)(?4<a external href=\"$&\">$&</a>)";

}  // namespace

std::u16string make_links(std::u16string_view escaped_text) {
  const std::string text = TeCore::utf16_to_utf8(escaped_text);
  const std::string linked =
      boost::regex_replace(text, link_pattern(), kLinkFormat, boost::format_all | boost::match_default);
  return TeCore::utf8_to_utf16(linked);
}

}  // namespace TeGui
