#pragma once
// Readers for the JSON replies of the query pages. A reply body is UTF-16LE
// text; rows are arrays read by position, where a missing or malformed
// element reads as 0 or as an empty text and never as an error.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "tecore/model/user.h"

namespace TeCore::Svc {

// Parses a reply text. A text that does not parse gives a null value, which
// every reader takes for a root of the wrong kind.
boost::json::value parse_reply(const std::u16string& reply_text);

// The leading decimal number of a text: leading blanks skipped, an optional
// sign, digits up to the first non-digit; 0 without a digit; a number beyond
// the int range saturates.
int leading_int(std::string_view text);

// An integer as such (saturated to the int range), a bool as 1 or 0, a
// string by leading_int; anything else, a number with a fraction included, 0.
int value_to_int(const boost::json::value& value);

// The string data of a value, cut at its first unit 0; empty for a value
// that is not a string.
std::u16string value_text(const boost::json::value& value);

// Element `index` of a row by the two rules above; a missing element reads
// as 0 or as an empty text.
int element_int(const boost::json::array& row, std::size_t index);
std::u16string element_text(const boost::json::array& row, std::size_t index);

// The user query: [id, account, name]. False, with `user` untouched, when the
// root is not an array.
bool read_user(const std::u16string& reply_text, Mdl::User& user);

}  // namespace TeCore::Svc
