#pragma once
// Readers for the JSON replies of the query pages. A reply body is UTF-16LE
// text; rows are arrays read by position, where a missing or malformed
// element reads as 0 or as an empty text and never as an error. Readers keep
// no state and write only their output, so any thread may use them.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/group.h"
#include "tecore/model/message.h"
#include "tecore/model/message_thread.h"
#include "tecore/model/page.h"
#include "tecore/model/user.h"

namespace TeCore::Svc {

// The caches a contacts page fills (see ContactService and contact_page.h).
using contact_map = std::map<int, Mdl::Contact>;
using group_map = std::map<int, Mdl::Group>;
using group_members = std::map<int, std::set<int>>;

// Parses a reply text. A text that does not parse (nesting deeper than the
// parser's limit included) gives a null value, which every reader takes for a
// root of the wrong kind.
boost::json::value parse_reply(std::u16string_view reply_text);

// A text parsed as the contacts page is read (contact_page.h), with the
// service's "\u" escapes kept as literal text (packed field values decode
// them later): inside strings the backslash of every "\u" escape is doubled
// before parsing; an escaped backslash followed by "u" ("\\u") is left as
// it is.
boost::json::value parse_contacts_reply(std::u16string_view reply_text);

// The service's way of saying it has nothing: exactly {"data":null}.
bool is_no_data_reply(const std::u16string& reply_text);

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

// A row that is not an array has no elements: everything in it reads as 0 or
// as an empty text. The empty row is shared and lives as long as the library.
const boost::json::array& row_of(const boost::json::value& value);
const boost::json::array& no_elements();

// Element `index` of a row by the two rules above; a missing element reads
// as 0 or as an empty text.
int element_int(const boost::json::array& row, std::size_t index);
std::u16string element_text(const boost::json::array& row, std::size_t index);

// "1;4;6" -> {1, 4, 6}; an empty text gives none; an empty or non-numeric
// piece gives 0.
std::vector<int> split_ids(std::u16string_view text);

// The conversation and message pages; false when the root is not an object.
bool read_threads_page(const std::u16string& reply_text, page_thread& page);
bool read_messages(const std::u16string& reply_text, std::vector<Mdl::Message>& messages);
bool read_messages_page(const std::u16string& reply_text, page_message& page);
bool read_thread(const std::u16string& reply_text, Mdl::MessageThread& thread);

// The user query: [id, account, name]. False, with `user` untouched, when the
// root is not an array.
bool read_user(const std::u16string& reply_text, Mdl::User& user);

}  // namespace TeCore::Svc
