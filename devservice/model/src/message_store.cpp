/*
 * Files messages under conversations and answers mailbox, thread and search queries over them. put
 * gives each message an identifier and a conversation that exists, and conversation_rows relies on
 * that. Trash and spam are two independent flags on a message, so the queries filter a walk over
 * the messages and sort copies, while most of the changing methods just set flags. Conversations
 * outlive their messages: deleting messages for good leaves the conversation and its number key in
 * place.
 */
#include "devservice/model/message_store.h"

#include <algorithm>
#include <set>

namespace kilvo::dev::model {
namespace {

// Equal times fall back to the higher id, and ids are unique in the store, so the sorted order
// does not vary between calls.
bool newest_first(const StoredMessage& a, const StoredMessage& b) {
  return a.time != b.time ? a.time > b.time : a.id > b.id;
}

// Swapping the arguments, rather than negating the result, keeps the comparison strict, as
// std::sort requires: a message never comes before itself.
bool oldest_first(const StoredMessage& a, const StoredMessage& b) { return newest_first(b, a); }

bool in_conversation(const StoredMessage& message) { return !message.trash && !message.spam; }

bool in_mailbox(const StoredMessage& message, Mailbox box) {
  switch (box) {
    case Mailbox::inbox:
      return in_conversation(message) && message.direction == 0;
    case Mailbox::sent:
      return in_conversation(message) && message.direction == 1 && message.status == 1;
    case Mailbox::all:
      return in_conversation(message);
    case Mailbox::trash:
      return message.trash;
    case Mailbox::outbox:
      // Status alone separates sent from outbox for outgoing messages: 1 goes to sent, while 0, 2
      // and 4 land here.
      return in_conversation(message) && message.direction == 1 && message.status != 1;
    case Mailbox::spam:
      return message.spam && !message.trash;
  }
  return false;
}

std::set<std::uint32_t> id_set(const std::vector<std::uint32_t>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace

std::u16string number_key(const std::u16string& number) {
  constexpr std::size_t kKeyLength = 11;
  return number.size() <= kKeyLength ? number : number.substr(number.size() - kKeyLength);
}

const StoredMessage* MessageStore::message(std::int32_t id) const {
  const auto found = messages_.find(id);
  return found == messages_.end() ? nullptr : &found->second;
}

const Conversation* MessageStore::conversation(std::int32_t id) const {
  const auto found = conversations_.find(id);
  return found == conversations_.end() ? nullptr : &found->second;
}

const Conversation* MessageStore::conversation_of(const std::u16string& number) const {
  const auto found = by_key_.find(number_key(number));
  return found == by_key_.end() ? nullptr : conversation(found->second);
}

void MessageStore::add_conversation(std::int32_t id, const std::u16string& number) {
  conversations_[id] = Conversation{id, number};
  // The lowest id holds a key, as a walk in id order would find it.
  const auto [entry, added] = by_key_.try_emplace(number_key(number), id);
  // Explicit thread ids can arrive in any order: if 7 and then 3 bring the same key, the entry
  // moves from 7 to 3.
  if (!added && id < entry->second) entry->second = id;
}

std::int32_t MessageStore::conversation_for(const std::u16string& number) {
  if (const Conversation* found = conversation_of(number)) return found->id;
  // put raises this counter to cover explicit thread ids, so the incremented value names no
  // existing conversation.
  const std::int32_t id = ++last_conversation_id_;
  add_conversation(id, number);
  return id;
}

std::int32_t MessageStore::put(StoredMessage message) {
  if (message.id == 0) message.id = last_message_id_ + 1;
  last_message_id_ = std::max(last_message_id_, message.id);
  if (message.thread_id == 0) message.thread_id = conversation_for(message.number);
  // Only an explicit thread id can lack a conversation here; it gets one carrying this message's
  // number. When the conversation exists, its number stays as it was, even if the message's
  // differs.
  if (!conversations_.count(message.thread_id)) {
    add_conversation(message.thread_id, message.number);
    last_conversation_id_ = std::max(last_conversation_id_, message.thread_id);
  }
  const std::int32_t id = message.id;
  messages_[id] = std::move(message);
  return id;
}

std::vector<ConversationRow> MessageStore::conversation_rows() const {
  std::map<std::int32_t, ConversationRow> rows;
  for (const auto& [id, message] : messages_) {
    if (!in_conversation(message)) continue;
    ConversationRow& row = rows[message.thread_id];
    // The count check makes the first message fill the row; against the default last, whose time
    // and id are 0, a message with a negative time would lose.
    if (row.count == 0 || newest_first(message, row.last)) row.last = message;
    ++row.count;
    if (!message.read && message.direction == 0) ++row.unread;
  }
  std::vector<ConversationRow> list;
  for (auto& [thread_id, row] : rows) {
    // at() finds an entry because put makes a conversation for each thread id it stores and no
    // method here removes one.
    row.conversation = conversations_.at(thread_id);
    list.push_back(std::move(row));
  }
  std::sort(list.begin(), list.end(),
            [](const ConversationRow& a, const ConversationRow& b) { return newest_first(a.last, b.last); });
  return list;
}

std::vector<StoredMessage> MessageStore::mailbox(Mailbox box) const {
  std::vector<StoredMessage> list;
  for (const auto& [id, message] : messages_) {
    if (in_mailbox(message, box)) list.push_back(message);
  }
  std::sort(list.begin(), list.end(), newest_first);
  return list;
}

std::vector<StoredMessage> MessageStore::conversation_messages(std::int32_t thread_id) const {
  std::vector<StoredMessage> list;
  for (const auto& [id, message] : messages_) {
    if (message.thread_id == thread_id && in_conversation(message)) list.push_back(message);
  }
  std::sort(list.begin(), list.end(), oldest_first);
  return list;
}

std::vector<StoredMessage> MessageStore::unread() const {
  std::vector<StoredMessage> list;
  for (const auto& [id, message] : messages_) {
    if (in_conversation(message) && message.direction == 0 && !message.read) list.push_back(message);
  }
  std::sort(list.begin(), list.end(), newest_first);
  return list;
}

std::vector<StoredMessage> MessageStore::search(const std::u16string& keyword) const {
  std::vector<StoredMessage> list;
  for (const auto& [id, message] : messages_) {
    // Spam is searched too. An empty keyword is found at position 0 of any body, so it returns
    // every message outside the trash.
    if (message.trash) continue;
    if (message.body.find(keyword) != std::u16string::npos ||
        message.number.find(keyword) != std::u16string::npos)
      list.push_back(message);
  }
  std::sort(list.begin(), list.end(), newest_first);
  return list;
}

void MessageStore::trash_threads(const std::vector<std::uint32_t>& thread_ids) {
  const auto threads = id_set(thread_ids);
  for (auto& [id, message] : messages_) {
    if (threads.count(static_cast<std::uint32_t>(message.thread_id))) message.trash = true;
  }
}

void MessageStore::trash_messages(const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    const auto found = messages_.find(static_cast<std::int32_t>(id));
    if (found != messages_.end()) found->second.trash = true;
  }
}

// A trashed message can change its spam flag but stays in the trash mailbox until restored.
void MessageStore::mark_spam(const std::vector<std::uint32_t>& ids, bool spam) {
  for (const std::uint32_t id : ids) {
    const auto found = messages_.find(static_cast<std::int32_t>(id));
    if (found != messages_.end()) found->second.spam = spam;
  }
}

void MessageStore::mark_spam_by_thread(const std::vector<std::uint32_t>& thread_ids) {
  const auto threads = id_set(thread_ids);
  for (auto& [id, message] : messages_) {
    if (threads.count(static_cast<std::uint32_t>(message.thread_id))) message.spam = true;
  }
}

void MessageStore::delete_for_good(const std::vector<std::uint32_t>& ids) {
  // Erases whether or not the message is in the trash; an unknown id does nothing.
  for (const std::uint32_t id : ids) messages_.erase(static_cast<std::int32_t>(id));
}

void MessageStore::restore(const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    const auto found = messages_.find(static_cast<std::int32_t>(id));
    // Only the trash flag is cleared, so a message also marked as spam returns to the spam
    // mailbox.
    if (found != messages_.end()) found->second.trash = false;
  }
}

void MessageStore::empty_trash() {
  std::erase_if(messages_, [](const auto& entry) { return entry.second.trash; });
}

void MessageStore::mark_thread_read(std::int32_t thread_id) {
  for (auto& [id, message] : messages_) {
    // Covers trashed, spam and outgoing messages too, so one restored later does not count as
    // unread.
    if (message.thread_id == thread_id) message.read = true;
  }
}

}  // namespace kilvo::dev::model
