#pragma once

// The query string of a request target, as the query pages read it.

#include <map>
#include <string>
#include <string_view>

namespace kilvo::dev {

// "a=1&b=%2B" -> {a: "1", b: "+"} from everything after the first "?" of
// `target`. Values and keys are percent-decoded ("+" stays "+", as the
// client encodes a blank as "%20"); a repeated key keeps its first value; a
// malformed escape is kept as written.
std::map<std::string, std::string> query_params(std::string_view target);

std::string percent_decode(std::string_view text);

}  // namespace kilvo::dev
