/*
 * Answers the message query paths with JSON about one account. Every path's function is wrapped by
 * page_route, which parses the query, finds the account through `ssid` and runs the function
 * inside the model's change call; the text it leaves behind becomes a UTF-16 reply. Rows are
 * positional arrays without field names, so the order of calls in the row writers is the format
 * itself.
 */
#include "message_pages.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "devservice/query_string.h"
#include "json_text.h"

namespace kilvo::dev {
namespace {

using model::StoredMessage;
using Params = std::map<std::string, std::string>;

constexpr int kDefaultDelta = 20;
constexpr int kSearchPage = 50;
constexpr int kConversationPage = 20;
const std::u16string kNoData = u"{\"data\":null}";

// A missing key and a value that does not start with a number both give 0, so a caller cannot tell
// them from an explicit 0. Trailing text is ignored: "12abc" gives 12.
int int_param(const Params& params, const char* key) {
  const auto found = params.find(key);
  return found == params.end() ? 0 : std::atoi(found->second.c_str());
}

// [id, thread, type, aux, body, number, direction, read, time, time2, status]
void write_message(JsonText& json, const StoredMessage& m) {
  json.raw(u"[").number(m.id).raw(u",").number(m.thread_id).raw(u",").number(m.type).raw(u",");
  json.text(m.aux_text).raw(u",").text(m.body).raw(u",").text(m.number).raw(u",").number(m.direction);
  json.raw(u",").number(m.read ? 1 : 0).raw(u",").number(m.time).raw(u",").number(m.time2).raw(u",");
  json.number(m.status).raw(u"]");
}

// [id, number, last body, direction, read, time, count, unread], and the
// name for a single conversation.
void write_thread_fields(JsonText& json, const model::ConversationRow& row) {
  // Leaves the array open on purpose: write_thread closes it at once, one_conversation first adds
  // the name.
  json.raw(u"[").number(row.conversation.id).raw(u",").text(row.conversation.number).raw(u",");
  json.text(row.last.body).raw(u",").number(row.last.direction).raw(u",").number(row.last.read ? 1 : 0);
  json.raw(u",").number(row.last.time).raw(u",").number(row.count).raw(u",").number(row.unread);
}

void write_thread(JsonText& json, const model::ConversationRow& row) {
  write_thread_fields(json, row);
  json.raw(u"]");
}

// Takes the first contact, in the book's order, with a telephone field that matches. Both sides
// are compared by number_key and not as raw text, so two spellings with the same key count as one
// number. Without a match the name is empty.
std::u16string name_of(const model::AddressBook& book, const std::u16string& number) {
  for (const auto& [id, contact] : book.contacts()) {
    for (const auto& field : contact.fields) {
      if (field.primary_type == model::kFieldTelephone &&
          model::number_key(field.value) == model::number_key(number))
        return contact.display_name;
    }
  }
  return {};
}

// Writes the rows from `from` up to, but not including, `from + count`, cut at the end of the
// list: 45 rows with from 40 and count 20 give rows 40 to 44. A `from` past the end gives an empty
// array.
template <class Row, class Writer>
void write_rows(JsonText& json, const std::vector<Row>& rows, std::size_t from, std::size_t count,
                Writer writer) {
  json.raw(u"[");
  for (std::size_t i = from; i < std::min(rows.size(), from + count); ++i) {
    // The first row written is the one at `from`, not at 0; testing for 0 would put a comma in
    // front of every later page.
    json.separator(i == from);
    writer(json, rows[i]);
  }
  json.raw(u"]");
}

template <class Row, class Writer>
std::u16string paged(const std::vector<Row>& rows, const Params& params, Writer writer) {
  // Pages count from 1, as the client's paging bar does; page 0 is the first.
  const int page = std::max(1, int_param(params, "page"));
  int delta = int_param(params, "delta");
  if (delta <= 0) delta = kDefaultDelta;
  JsonText json;
  json.raw(u"{\"total\":").number(static_cast<std::int64_t>(rows.size())).raw(u",\"cur_page\":").number(page);
  json.raw(u",\"delta\":").number(delta).raw(u",\"data\":");
  // Page 3 with a delta of 20 starts at row 40. A page past the end has empty data, while "total"
  // still counts all rows.
  write_rows(json, rows, static_cast<std::size_t>(page - 1) * delta, static_cast<std::size_t>(delta), writer);
  json.raw(u"}");
  return json.str();
}

std::u16string message_list(const std::vector<StoredMessage>& messages, std::size_t from, std::size_t count) {
  JsonText json;
  json.raw(u"{\"data\":");
  write_rows(json, messages, from, count, write_message);
  json.raw(u"}");
  return json.str();
}

// An unknown or empty word gives nullopt and leaves it to the caller what to answer.
std::optional<model::Mailbox> mailbox_of(const std::string& word) {
  static const std::map<std::string, model::Mailbox> kBoxes = {
      {"inbox", model::Mailbox::inbox},   {"sent", model::Mailbox::sent},     {"all", model::Mailbox::all},
      {"deleted", model::Mailbox::trash}, {"outbox", model::Mailbox::outbox}, {"spam", model::Mailbox::spam}};
  const auto found = kBoxes.find(word);
  if (found == kBoxes.end()) return std::nullopt;
  return found->second;
}

// Low byte first: 0x41 0x04 becomes 0x0441. A last byte without a partner is dropped.
std::u16string utf16le(const std::string& bytes) {
  std::u16string text;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    // The casts to unsigned char matter where char is signed: a byte such as 0xE9 would otherwise
    // widen to a negative number and set the upper bits of the unit.
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return text;
}

// Numbers in a query are ASCII in practice; anything else is taken byte by
// byte, which is enough for a simulator's lookups.
std::u16string widen(const std::string& utf8) { return std::u16string(utf8.begin(), utf8.end()); }

// The conversation's messages around `message_id`: the newest page without
// one; with one, the page before it, or after it with "down", or around it
// (it included) with "is_search".
std::u16string conversation_page(const model::Account& account, const Params& params) {
  std::int32_t thread_id = int_param(params, "thread_id");
  // A positive thread_id wins; the number in `no` is looked up only without one.
  if (thread_id <= 0) {
    const auto no = params.find("no");
    const model::Conversation* found =
        no == params.end() ? nullptr : account.messages.conversation_of(widen(no->second));
    if (!found) return kNoData;
    thread_id = found->id;
  }
  const std::vector<StoredMessage> all = account.messages.conversation_messages(thread_id);
  const int message_id = int_param(params, "message_id");
  const auto at =
      std::find_if(all.begin(), all.end(), [&](const StoredMessage& m) { return m.id == message_id; });
  // An id that is not in this conversation is treated like a missing one and gets the newest page,
  // not an error.
  if (message_id <= 0 || at == all.end()) {
    // The sizes are unsigned, so the comparison has to come before the subtraction, or a short
    // conversation would wrap to a huge start. With 45 messages the page starts at 25.
    const std::size_t from = all.size() > kConversationPage ? all.size() - kConversationPage : 0;
    return message_list(all, from, kConversationPage);
  }
  const auto index = static_cast<std::size_t>(at - all.begin());
  // A search hit: the page around the message, the message included.
  if (params.count("is_search")) {
    // For index 30 the page is 20 to 39, with ten messages before the hit. Closer to the start it
    // begins at 0 and the hit moves up.
    const std::size_t from = index > kConversationPage / 2 ? index - kConversationPage / 2 : 0;
    return message_list(all, from, kConversationPage);
  }
  // Starts behind the message, so that it is not sent twice. After the last message this is an
  // empty array.
  if (params.count("down")) return message_list(all, index + 1, kConversationPage);
  // Index 8 gives from 0 and count 8, index 30 gives 10 and 20. The count is `index - from` and
  // not the page size, because near the start a full page would run on into the message itself and
  // those after it.
  const std::size_t from = index > kConversationPage ? index - kConversationPage : 0;
  return message_list(all, from, index - from);
}

std::u16string one_conversation(const model::Account& account, const Params& params) {
  const model::Conversation* found = nullptr;
  // `no` decides whenever it is present; if its number is not found, `id` is not tried.
  if (const auto no = params.find("no"); no != params.end()) {
    found = account.messages.conversation_of(widen(no->second));
  } else {
    found = account.messages.conversation(int_param(params, "id"));
  }
  if (!found) return kNoData;
  // The conversation found has the id, but the last message and the counts are in the rows, so the
  // row with the same id is looked up.
  for (const model::ConversationRow& row : account.messages.conversation_rows()) {
    if (row.conversation.id != found->id) continue;
    JsonText json;
    json.raw(u"{\"data\":");
    write_thread_fields(json, row);
    json.raw(u",").text(name_of(account.address_book, found->number)).raw(u"]}");
    return json.str();
  }
  return kNoData;
}

using PageAnswer =
    std::function<std::u16string(const model::Account&, const RecordedRequest&, const Params&)>;

// `text` keeps the null answer unless the callback runs, which covers a missing `ssid`. It is read
// right after change_for_session, and the callback holds references to these locals, so it must
// have run by then. The answer functions get the account as const: pages read it and do not change
// it.
RouteHandler page_route(PageAnswer answer) {
  return [answer](const RecordedRequest& request, model::Model& model) -> std::optional<Reply> {
    const Params params = query_params(request.target);
    const auto session = params.find("ssid");
    std::u16string text = kNoData;
    if (session != params.end()) {
      model.change_for_session(session->second,
                               [&](model::Account& account) { text = answer(account, request, params); });
    }
    return Reply::utf16(text);
  };
}

}  // namespace

void register_message_pages(ModelRoutes& routes) {
  routes.set_path("/loadThreads.php",
                  page_route([](const model::Account& account, const RecordedRequest&, const Params& params) {
                    return paged(account.messages.conversation_rows(), params, write_thread);
                  }));
  routes.set_path("/loadMessages.php",
                  page_route([](const model::Account& account, const RecordedRequest&, const Params& params) {
                    return conversation_page(account, params);
                  }));
  routes.set_path("/messageBox.php",
                  page_route([](const model::Account& account, const RecordedRequest&, const Params& params) {
                    const auto type = params.find("type");
                    const auto box = mailbox_of(type == params.end() ? std::string() : type->second);
                    // An unknown type is answered as an empty mailbox, with total 0 and an empty
                    // array, and not with null data.
                    const std::vector<StoredMessage> none;
                    return paged(box ? account.messages.mailbox(*box) : none, params, write_message);
                  }));
  routes.set_path("/getThread.php",
                  page_route([](const model::Account& account, const RecordedRequest&, const Params& params) {
                    return one_conversation(account, params);
                  }));
  routes.set_path("/getUnreadMessages.php",
                  page_route([](const model::Account& account, const RecordedRequest&, const Params&) {
                    const auto unread = account.messages.unread();
                    return message_list(unread, 0, unread.size());
                  }));
  routes.set_path("/searchMessages.php", page_route([](const model::Account& account,
                                                       const RecordedRequest& request, const Params& params) {
                    // The keyword comes from the request body; the query carries only the session
                    // and the page.
                    const auto found = account.messages.search(utf16le(request.body));
                    // Pages count from 0 here, unlike in paged: page 1 starts at hit 50. A
                    // negative page is raised to 0 before the cast, which would turn it into a
                    // huge start.
                    return message_list(
                        found, static_cast<std::size_t>(std::max(0, int_param(params, "page"))) * kSearchPage,
                        kSearchPage);
                  }));
  routes.set_path("/spamMessages.php",
                  page_route([](const model::Account& account, const RecordedRequest&, const Params& params) {
                    // Paged like the search, from 0 in steps of 50, and without the total that
                    // /messageBox.php gives for the same mailbox.
                    const auto spam = account.messages.mailbox(model::Mailbox::spam);
                    return message_list(
                        spam, static_cast<std::size_t>(std::max(0, int_param(params, "page"))) * kSearchPage,
                        kSearchPage);
                  }));
}

}  // namespace kilvo::dev
