/*
 * Builds query-page addresses, posts them to the configured host and decodes the replies from
 * UTF-16LE.
 */
#include "services/query_page.h"

#include <cstddef>
#include <iterator>

#include "tecore/transport/http_client.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/percent_encode.h"

namespace TeCore::Svc {

// The first pair gets "?" and later ones "&": {a, 1}, {b, 2} on "/p" gives "/p?a=1&b=2". Without
// pairs the path stays bare.
std::string query_path(std::string_view path,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  std::string target(path);
  char separator = '?';
  for (const auto& [key, value] : values) {
    target.push_back(separator);
    target += key;
    target.push_back('=');
    target += percent_encode(std::string_view(value));
    separator = '&';
  }
  return target;
}

namespace {

// The units of UTF-16LE bytes as a range, so that the text is made in one
// allocation and written once: a text sized first and then filled was
// zero-filled for nothing, megabytes of it for a big page.
class utf16le_units {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char16_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const char16_t*;
  using reference = char16_t;

  explicit utf16le_units(const char* at) : at_(reinterpret_cast<const unsigned char*>(at)) {}
  // The bytes are read as unsigned, since a sign-extended low byte of 0x80 or more would overwrite
  // the high one. 0x51, 0x7F gives U+7F51.
  char16_t operator*() const { return static_cast<char16_t>(at_[0] | (at_[1] << 8)); }
  utf16le_units& operator++() {
    at_ += 2;
    return *this;
  }
  utf16le_units operator++(int) {
    utf16le_units before = *this;
    at_ += 2;
    return before;
  }
  // Compares positions only, so the end must lie a whole number of units from the start.
  bool operator==(const utf16le_units&) const = default;

 private:
  const unsigned char* at_;
};

}  // namespace

std::u16string utf16le_text(std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  // The end is 2 * units, not the size: 5 bytes give 2 units and an end at 4, which steps of two
  // hit exactly.
  return std::u16string(utf16le_units(bytes.data()), utf16le_units(bytes.data() + 2 * units));
}

std::string fetch_query_bytes(const std::string& path_and_query) {
  const service_settings settings = current_service_settings();
  reply_holder reply;
  post_query_request(request_endpoint(settings.host, settings.query_port, path_and_query), reply);
  // The body is a member of a local, which a plain return would copy; the move spares that for
  // large pages.
  return std::move(reply.body);
}

std::u16string fetch_query_page(const std::string& path_and_query) {
  // The temporary bytes live until the whole expression is done, so the view into them holds while
  // the text is built.
  return utf16le_text(fetch_query_bytes(path_and_query));
}

std::u16string fetch_query_page(const std::string& path_and_query, std::string body) {
  const service_settings settings = current_service_settings();
  reply_holder reply;
  post_query_request(request_endpoint(settings.host, settings.query_port, path_and_query, std::move(body)),
                     reply);
  return utf16le_text(reply.body);
}

}  // namespace TeCore::Svc
