// The conversation and message pages.
#include "services/json_readers.h"

namespace TeCore::Svc {
namespace {

namespace json = boost::json;

// Thread row: id, number, last body, direction, read, time, message count,
// second counter; a single thread (read_thread) adds its name at 8.
constexpr std::size_t kThreadId = 0;
constexpr std::size_t kThreadNumber = 1;
constexpr std::size_t kThreadBody = 2;
constexpr std::size_t kThreadDirection = 3;
constexpr std::size_t kThreadRead = 4;
constexpr std::size_t kThreadTime = 5;
constexpr std::size_t kThreadCount = 6;
constexpr std::size_t kThreadAuxCount = 7;
constexpr std::size_t kThreadName = 8;

// Message row.
constexpr std::size_t kMessageId = 0;
constexpr std::size_t kMessageThread = 1;
constexpr std::size_t kMessageType = 2;
constexpr std::size_t kMessageAux = 3;
constexpr std::size_t kMessageBody = 4;
constexpr std::size_t kMessageNumber = 5;
constexpr std::size_t kMessageDirection = 6;
constexpr std::size_t kMessageRead = 7;
constexpr std::size_t kMessageTime = 8;
constexpr std::size_t kMessageTime2 = 9;
constexpr std::size_t kMessageStatus = 10;

// A missing key reads as 0, so a total of 0 can mean an empty result or a reply without that key.
int key_int(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  return value ? value_to_int(*value) : 0;
}

// The rows of "data"; none when it is missing or not an array.
const json::array& data_rows(const json::object& object) {
  // The result refers into the parsed reply, so the callers keep the root value in a local until
  // the last row is read.
  const json::value* data = object.if_contains("data");
  return data ? row_of(*data) : no_elements();
}

// One flat row fills two records: the thread itself and its last message, which gets no id or
// status from the row and keeps the defaults for them.
Mdl::MessageThread thread_of(const json::array& row) {
  Mdl::MessageThread thread;
  thread.id = element_int(row, kThreadId);
  thread.number = element_text(row, kThreadNumber);
  thread.last_message.number = thread.number;
  thread.last_message.body = element_text(row, kThreadBody);
  thread.last_message.direction = element_int(row, kThreadDirection);
  // Any nonzero number counts as read: 0 gives false, 1 and 2 both give true.
  thread.last_message.read = element_int(row, kThreadRead) != 0;
  thread.last_message.time = element_int(row, kThreadTime);
  thread.message_count = element_int(row, kThreadCount);
  thread.aux_count = element_int(row, kThreadAuxCount);
  return thread;
}

// Fields are found by position alone. A row starting 7, 3, 0, "", "hi", "555", 1, 0 gives id 7,
// thread_id 3, type 0, an empty aux_text, body "hi", number "555", direction 1 and read false.
Mdl::Message message_of(const json::array& row) {
  Mdl::Message message;
  message.id = element_int(row, kMessageId);
  message.thread_id = element_int(row, kMessageThread);
  message.type = element_int(row, kMessageType);
  message.aux_text = element_text(row, kMessageAux);
  message.body = element_text(row, kMessageBody);
  message.number = element_text(row, kMessageNumber);
  message.direction = element_int(row, kMessageDirection);
  message.read = element_int(row, kMessageRead) != 0;
  message.time = element_int(row, kMessageTime);
  message.time2 = element_int(row, kMessageTime2);
  message.status = element_int(row, kMessageStatus);
  return message;
}

// Serves both page types, which need only share these three fields.
template <class Page>
void read_page_numbers(const json::object& object, Page& page) {
  page.total = key_int(object, "total");
  page.cur_page = key_int(object, "cur_page");
  page.delta = key_int(object, "delta");
}

}  // namespace

// False means the root is not an object, and the page is then untouched. An object without "data"
// is a success with an empty page.
bool read_threads_page(const std::u16string& reply_text, page_thread& page) {
  const json::value root = parse_reply(reply_text);
  const json::object* object = root.if_object();
  if (!object) return false;
  read_page_numbers(*object, page);
  // A page may be filled again, so the old rows go first; otherwise they would stay in front of
  // the new ones.
  page.data.clear();
  for (const json::value& each : data_rows(*object)) page.data.push_back(thread_of(row_of(each)));
  return true;
}

bool read_messages(const std::u16string& reply_text, std::vector<Mdl::Message>& messages) {
  const json::value root = parse_reply(reply_text);
  const json::object* object = root.if_object();
  if (!object) return false;
  // Rows are appended: what the vector already holds stays in front, and the caller clears it if
  // that is not wanted.
  for (const json::value& each : data_rows(*object)) messages.push_back(message_of(row_of(each)));
  return true;
}

bool read_messages_page(const std::u16string& reply_text, page_message& page) {
  const json::value root = parse_reply(reply_text);
  const json::object* object = root.if_object();
  if (!object) return false;
  read_page_numbers(*object, page);
  page.data.clear();
  // An element that is not an array is not skipped; it is read as an empty row, so the page holds
  // one message per element of "data".
  for (const json::value& each : data_rows(*object)) page.data.push_back(message_of(row_of(each)));
  return true;
}

bool read_thread(const std::u16string& reply_text, Mdl::MessageThread& thread) {
  const json::value root = parse_reply(reply_text);
  const json::object* object = root.if_object();
  if (!object) return false;
  const json::value* data = object->if_contains("data");
  // Here "data" is the row itself, not a list of rows: in {"data": [5, "555", ...]} the 5 is the
  // thread's id. A missing "data" is read as an empty row and still returns true.
  const json::array& row = data ? row_of(*data) : no_elements();
  thread = thread_of(row);
  // The name is set after the assignment, which replaces the caller's record with one that
  // thread_of gave no name.
  thread.name = element_text(row, kThreadName);
  return true;
}

}  // namespace TeCore::Svc
