#include "services/json_readers.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/stream_parser.hpp>
#include <climits>
#include <cstdint>

#include "services/json_reply_text.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace {

constexpr std::size_t kUserId = 0;
constexpr std::size_t kUserAccount = 1;
constexpr std::size_t kUserName = 2;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int saturate(std::int64_t number) {
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

}  // namespace

namespace {

boost::json::value parse_text(std::u16string_view reply_text, bool keep_u_escapes) {
  // The values of a reply live only while it is read: one pool that grows in
  // large blocks holds them all, quicker than an allocation each and given
  // back whole, where a page of megabytes would leave the heap strewn with
  // small free chunks. The parser's default depth limit (32) is far beyond
  // any reply's nesting and keeps a hostile one from exhausting the stack.
  boost::json::stream_parser parser;
  parser.reset(boost::json::make_shared_resource<boost::json::monotonic_resource>(reply_text.size()));
  boost::system::error_code error;
  detail::parser_text_source source(reply_text, keep_u_escapes);
  detail::feed_parser_text(source, [&](const char* piece, std::size_t size) {
    parser.write(piece, size, error);
    return !error;
  });
  if (!error) parser.finish(error);
  if (error) return nullptr;
  return parser.release();
}

}  // namespace

boost::json::value parse_contacts_reply(std::u16string_view reply_text) {
  return parse_text(reply_text, true);
}

boost::json::value parse_reply(std::u16string_view reply_text) { return parse_text(reply_text, false); }

int leading_int(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Accumulate as a negative number so that INT_MIN itself fits; once past
  // the int range the rest of the digits cannot bring it back, so they are
  // skipped rather than let overflow the accumulator.
  std::int64_t number = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    if (number >= INT_MIN) number = number * 10 - (text[at] - '0');
  }
  return saturate(negative ? number : -number);
}

int value_to_int(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::int64:
      return saturate(value.get_int64());
    case boost::json::kind::uint64:
      return value.get_uint64() > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX
                                                                      : static_cast<int>(value.get_uint64());
    case boost::json::kind::bool_:
      return value.get_bool() ? 1 : 0;
    case boost::json::kind::string:
      return leading_int(value.get_string());
    // A number with a fraction or an exponent, or an integer too long for 64
    // bits, is parsed as a double: a kind of its own that rows never carry
    // where an int belongs, so it reads as 0 like every other kind.
    case boost::json::kind::double_:
    case boost::json::kind::null:
    case boost::json::kind::array:
    case boost::json::kind::object:
      return 0;
  }
  return 0;
}

std::u16string value_text(const boost::json::value& value) {
  const boost::json::string* data = value.if_string();
  if (!data) return {};
  const std::string_view text(data->data(), data->size());
  return utf8_to_utf16(text.substr(0, text.find('\0')));
}

const boost::json::array& no_elements() {
  static const boost::json::array empty;
  return empty;
}

const boost::json::array& row_of(const boost::json::value& value) {
  const boost::json::array* row = value.if_array();
  return row ? *row : no_elements();
}

int element_int(const boost::json::array& row, std::size_t index) {
  return index < row.size() ? value_to_int(row[index]) : 0;
}

std::u16string element_text(const boost::json::array& row, std::size_t index) {
  return index < row.size() ? value_text(row[index]) : std::u16string();
}

std::vector<int> split_ids(std::u16string_view text) {
  std::vector<int> ids;
  if (text.empty()) return ids;
  for (;;) {
    const std::size_t end = text.find(u';');
    ids.push_back(leading_int(utf16_to_utf8(text.substr(0, end))));
    if (end == std::u16string_view::npos) return ids;
    text.remove_prefix(end + 1);
  }
}

bool read_user(const std::u16string& reply_text, Mdl::User& user) {
  const boost::json::value root = parse_reply(reply_text);
  const boost::json::array* row = root.if_array();
  if (!row) return false;
  user.id = element_int(*row, kUserId);
  user.account = element_text(*row, kUserAccount);
  user.name = element_text(*row, kUserName);
  return true;
}

}  // namespace TeCore::Svc
