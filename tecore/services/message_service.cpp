/*
 * Turns each message request into a query-page call: it builds a path carrying the session id,
 * fetches UTF-16 text, parses it and ends in a success or failure callback. The Async forms run
 * the same operations on a thread. Thread list and box pages, and search results, also get contact
 * names from the address book. Loading a thread list page replaces two process-wide maps under
 * m_mutex, number to thread id and contact id to statistics, which FindThreadId and
 * get_contact_status read, so both answer from the last page loaded until forget_data empties
 * them.
 */
#include "tecore/services/message_service.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "services/json_readers.h"
#include "services/query_page.h"
#include "services/service_texts.h"
#include "tecore/services/contact_service.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/network_exception.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Svc {

// m_thread_map, m_contact_status and m_mutex are built with the other
// process-wide objects (lifecycle/process_objects.cpp), in their order.

namespace {

using lock_guard = boost::lock_guard<boost::mutex>;
using query_values = std::vector<std::pair<std::string, std::string>>;

// The wording of a failure depends on the operation: these texts stand beside the shared ones, so
// a caller cannot recognise a network failure by comparing with a single string.
constexpr char16_t kNetworkErrorEnglish[] = u"networking error";
constexpr char16_t kInvalidDataChinese[] = u"无效数据";
constexpr char16_t kDataError[] = u"数据错误";
// Compared with the whole keyword, case included; "find:spam " with a trailing space is an
// ordinary search.
constexpr char16_t kSpamKeyword[] = u"find:spam";

const char* type_word(VIEW_TYPES view) {
  switch (view) {
    case VIEW_INBOX:
      return "inbox";
    case VIEW_SENT:
      return "sent";
    case VIEW_ALL:
      return "all";
    case VIEW_DELETED:
      return "deleted";
    case VIEW_OUTBOX:
      return "outbox";
    case VIEW_SPAM:
      return "spam";
    case VIEW_THREADS:
      return "";
  }
  // Reached only by a value outside the listed views; the request then carries an empty type, as
  // it does for VIEW_THREADS.
  return "";
}

// The page's path: the session first, then `values` in order, every value
// percent-encoded.
std::string page_path(const char* page, query_values values) {
  // The session id is read anew for each request, and `values` is this function's own copy, so the
  // insertion never shows in the caller's list. With id 5, getThreadById gets
  // "/getThread.php?ssid=...&id=5".
  values.insert(values.begin(), {"ssid", Zrp::session_source().get_session_id()});
  return query_path(page, values);
}

// The keyword as the request body: UTF-16LE units, no terminator.
std::string utf16le_bytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    // Low byte first whatever the machine's byte order: U+7F51 becomes 0x51, 0x7F.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The address book's contact for a number; id 0 when there is none.
Mdl::Contact contact_of(const std::u16string& number) {
  Mdl::Contact contact;
  boost::make_shared<ContactService>()->getContactByFieldContent(contact, number);
  return contact;
}

// The same from the caches as they are, without refreshing them.
Mdl::Contact cached_contact_of(const std::u16string& number) {
  Mdl::Contact contact;
  ContactService::peek_contact_by_number(contact, number);
  return contact;
}

}  // namespace

// The program's services raise on the process-wide queue, as the GUI listens there.
MessageService::MessageService() : signals_(&_signal_mgr) {}
// Only the address is kept, so the queue must outlive the service.
MessageService::MessageService(SignalManager& signals) : signals_(&signals) {}

// Callers return right after it, so a failed operation never goes on to its success callback.
// Without a handler the failure passes silently.
void MessageService::fail(const char16_t* text) {
  if (on_failure) on_failure(std::u16string(text));
}

// Looks up the address book once per message; a number without a contact keeps the name the
// message was read with.
void MessageService::fill_names(std::vector<Mdl::Message>& messages) {
  for (Mdl::Message& message : messages) {
    const Mdl::Contact contact = contact_of(message.number);
    if (contact.id > 0) message.name = contact.display_name;
  }
}

// Names the rows and gathers both maps in locals, so that the lookups run without m_mutex and
// readers see either the old page's maps or the new one's, never a mixture.
void MessageService::fill_thread_names(page_thread& page) {
  std::map<std::u16string, int> threads;
  std::map<int, Mdl::contact_status> statistics;
  // The conversation list must not wait for the whole address book that a
  // sign-in fetches at the same time (megabytes on a big one): while a
  // refresh is under way the rows are named from the caches as they are, and
  // the page says so, for the list to ask again once the book is in.
  page.names_pending = ContactService::refresh_under_way();
  for (Mdl::MessageThread& row : page.data) {
    // Recorded before the contact check, so FindThreadId also knows numbers that are not in the
    // address book. If a number occurs twice, the first row's id stays.
    threads.emplace(row.number, row.id);
    // names_pending was read once before the loop: a refresh that ends midway does not change the
    // source for the remaining rows.
    const Mdl::Contact contact = page.names_pending ? cached_contact_of(row.number) : contact_of(row.number);
    if (contact.id <= 0) continue;
    row.name = contact.display_name;
    const int field_id = static_cast<int>(contact.getFieldId(row.number));
    // Several rows can belong to one contact with several numbers. Rows of 3 messages at time 100
    // and 5 at time 200 give count 8, last time 200 and the field id of the second number.
    const auto [entry, added] = statistics.try_emplace(
        contact.id, Mdl::contact_status{row.message_count, row.last_message.time, field_id});
    // A new entry already holds this row's count; going on would add it twice.
    if (added) continue;
    entry->second.count += row.message_count;
    // Times are 32-bit seconds, compared unsigned; an equal time keeps the
    // earlier row's.
    if (static_cast<unsigned>(row.last_message.time) > static_cast<unsigned>(entry->second.last_time)) {
      entry->second.last_time = row.last_message.time;
      entry->second.field_id = field_id;
    }
  }
  // The lock is declared after the two locals and so is released before they are destroyed: the
  // old maps, now in the locals, are freed outside it.
  lock_guard lock(m_mutex);
  m_thread_map.swap(threads);
  m_contact_status.swap(statistics);
}

// The maps are in place and m_mutex is free again before on_success runs, so the handler may call
// FindThreadId or get_contact_status for the page it receives. Only network_exception becomes a
// failure report here; other exceptions leave the method.
void MessageService::getThreads(unsigned page, unsigned delta) {
  std::u16string text;
  try {
    text = fetch_query_page(
        page_path("/loadThreads.php", {{"page", std::to_string(page)}, {"delta", std::to_string(delta)}}));
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  page_thread result;
  if (!read_threads_page(text, result)) return fail(kInvalidData);
  fill_thread_names(result);
  if (on_success) on_success(result);
}

void MessageService::getMessagesByThread(int thread_id, std::u16string number, std::vector<Mdl::Message>& out,
                                         int message_id, bool is_search, bool older) {
  query_values values;
  // A positive thread id wins and the number is then not sent; with 0 or less the conversation is
  // found by number.
  if (thread_id > 0) {
    values.emplace_back("thread_id", std::to_string(thread_id));
  } else {
    values.emplace_back("no", utf16_to_utf8(number));
  }
  values.emplace_back("message_id", std::to_string(message_id));
  // Both flags are sent only when they apply: a plain request for older messages has neither
  // is_search nor down.
  if (is_search) values.emplace_back("is_search", "1");
  if (!older) values.emplace_back("down", "1");
  std::u16string text;
  try {
    text = fetch_query_page(page_path("/loadMessages.php", std::move(values)));
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  // A no-data reply is a success that leaves `out` as the caller passed it, so the caller's
  // earlier content is still there.
  if (!is_no_data_reply(text) && !read_messages(text, out)) return fail(kInvalidDataChinese);
  success(out);
}

void MessageService::loadMessages(VIEW_TYPES view, unsigned page, unsigned delta) {
  std::u16string text;
  try {
    text = fetch_query_page(page_path(
        "/messageBox.php",
        {{"type", type_word(view)}, {"page", std::to_string(page)}, {"delta", std::to_string(delta)}}));
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  page_message result;
  // With a no-data reply the handler gets a default-built page, not a failure.
  if (!is_no_data_reply(text)) {
    if (!read_messages_page(text, result)) return fail(kDataError);
    fill_names(result.data);
  }
  if (on_success) on_success(result);
}

// A number without a thread is no failure: on a no-data reply on_success receives `out` unchanged,
// so pass a fresh object to tell the two cases apart.
void MessageService::getThreadByNo(Mdl::MessageThread& out, std::u16string number) {
  std::u16string text;
  try {
    text = fetch_query_page(page_path("/getThread.php", {{"no", utf16_to_utf8(number)}}));
  } catch (const network_exception&) {
    return fail(kNetworkErrorEnglish);
  }
  if (!is_no_data_reply(text) && !read_thread(text, out)) return fail(kInvalidData);
  if (on_success) on_success(out);
}

void MessageService::getThreadById(Mdl::MessageThread& out, int id) {
  std::u16string text;
  try {
    text = fetch_query_page(page_path("/getThread.php", {{"id", std::to_string(id)}}));
  } catch (const network_exception&) {
    return fail(kNetworkErrorEnglish);
  }
  if (!is_no_data_reply(text) && !read_thread(text, out)) return fail(kInvalidData);
  if (on_success) on_success(out);
}

// The rows go straight into `out` and get no address-book names, unlike those of loadMessages and
// searchMessages.
void MessageService::getUnreadMessages(std::vector<Mdl::Message>& out) {
  std::u16string text;
  try {
    text = fetch_query_page(page_path("/getUnreadMessages.php", {}));
  } catch (const network_exception&) {
    return fail(kNetworkErrorEnglish);
  }
  if (!read_messages(text, out)) return fail(kInvalidData);
  if (on_success) on_success(out);
}

void MessageService::searchMessages(std::u16string keyword, std::vector<Mdl::Message>& out, unsigned page) {
  // Only the page differs: the spam keyword travels in the body like any other, and the path holds
  // just the session and page number.
  const char* path = keyword == kSpamKeyword ? "/spamMessages.php" : "/searchMessages.php";
  std::u16string text;
  try {
    text = fetch_query_page(page_path(path, {{"page", std::to_string(page)}}), utf16le_bytes(keyword));
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  // Names go to the rows read now, not to what the caller's vector held.
  std::vector<Mdl::Message> found;
  if (!read_messages(text, found)) return fail(kInvalidData);
  fill_names(found);
  // Appended only after a successful read, so a failure leaves `out` untouched. The handler gets
  // the whole vector, earlier pages included.
  out.insert(out.end(), found.begin(), found.end());
  if (on_success) on_success(out);
}

boost::thread MessageService::getThreadsAsync(unsigned page, unsigned delta) {
  return start_async(*this, &MessageService::getThreads, page, delta);
}

boost::thread MessageService::loadMessagesAsync(VIEW_TYPES view, unsigned page, unsigned delta) {
  return start_async(*this, &MessageService::loadMessages, view, page, delta);
}

void MessageService::getMessagesByThreadAsync(int thread_id, std::u16string number,
                                              std::vector<Mdl::Message>& out, int message_id, bool is_search,
                                              bool older) {
  // The thread goes to keep_worker instead of the caller, who therefore cannot join it as with the
  // other Async methods here.
  keep_worker(start_async(*this, &MessageService::getMessagesByThread, thread_id, std::move(number), out,
                          message_id, is_search, older));
}

boost::thread MessageService::searchMessagesAsync(std::u16string keyword, std::vector<Mdl::Message>& out,
                                                  unsigned page) {
  return start_async(*this, &MessageService::searchMessages, std::move(keyword), out, page);
}

boost::thread MessageService::getThreadByNoAsync(Mdl::MessageThread& out, std::u16string number) {
  return start_async(*this, &MessageService::getThreadByNo, out, std::move(number));
}

boost::thread MessageService::getThreadByIdAsync(Mdl::MessageThread& out, int id) {
  return start_async(*this, &MessageService::getThreadById, out, id);
}

boost::thread MessageService::getUnreadMessagesAsync(std::vector<Mdl::Message>& out) {
  return start_async(*this, &MessageService::getUnreadMessages, out);
}

void MessageService::get_contact_status(std::map<int, Mdl::contact_status>& out) {
  lock_guard lock(m_mutex);
  // Copied under the lock, so the caller's map stays as it is when a later page replaces the
  // shared one.
  if (&out != &m_contact_status) out = m_contact_status;
}

// Clears both maps under one lock, as fill_thread_names swaps them, so they keep describing the
// same page.
void MessageService::forget_data() {
  lock_guard lock(m_mutex);
  m_thread_map.clear();
  m_contact_status.clear();
}

// Matches the number exactly as the page spelled it. The 0 for an unknown number fits
// getMessagesByThread, which then asks by number.
int MessageService::FindThreadId(const std::u16string& number) {
  lock_guard lock(m_mutex);
  const auto found = m_thread_map.find(number);
  return found == m_thread_map.end() ? 0 : found->second;
}

}  // namespace TeCore::Svc
