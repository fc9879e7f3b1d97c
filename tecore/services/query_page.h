#pragma once
// The query pages of the service (port 81 by default): a POST without a body
// whose reply body is UTF-16LE text. Every query-page request goes through
// here, so that all of them share the query-page time limit and the encoding
// of their query values.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TeCore::Svc {

// path + "?" + key=value pairs joined by "&", every value percent-encoded
// (keys are the pages' own ASCII names and go as written).
std::string query_path(std::string_view path, const std::vector<std::pair<std::string, std::string>>& values);

// Reply bytes as UTF-16LE units; an odd last byte is dropped. (The wire
// layer's fixed-string reader does the same through a stream, unit by unit,
// which is slow for a page of megabytes.)
std::u16string utf16le_text(std::string_view bytes);

// Sends the request to the service host on its query port and returns the
// reply body as UTF-16LE units (an odd last byte dropped). Throws
// network_exception on any failure, a body that did not arrive in full and
// the query-page time limit included.
std::u16string fetch_query_page(const std::string& path_and_query);
// The same with a request body (the search keyword, say).
std::u16string fetch_query_page(const std::string& path_and_query, std::string body);
// The reply body of the first form as it came, UTF-16LE bytes, for a reader
// that reads them in place (the contacts page).
std::string fetch_query_bytes(const std::string& path_and_query);

}  // namespace TeCore::Svc
