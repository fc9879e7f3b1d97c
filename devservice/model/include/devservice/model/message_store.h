#pragma once

// The messages of one account as the simulated service keeps them:
// conversations by number, and messages that sit in a conversation, in the
// trash or among the spam. Plain values; the Model guards them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kilvo::dev::model {

struct StoredMessage {
  std::int32_t id = 0;         // 0: the store assigns one
  std::int32_t thread_id = 0;  // 0: the conversation of `number`
  int type = 0;                // send mode
  std::u16string aux_text;
  std::u16string body;
  std::u16string number;
  int direction = 0;  // 0 incoming, 1 outgoing
  bool read = false;
  std::int32_t time = 0;
  std::int32_t time2 = 0;
  int status = 1;  // 0 accepted, 1 delivered, 2 failed, 4 being sent
  bool trash = false;
  bool spam = false;

  bool operator==(const StoredMessage&) const = default;
};

struct Conversation {
  std::int32_t id = 0;
  std::u16string number;  // as the first message of the conversation gave it

  bool operator==(const Conversation&) const = default;
};

// One row of the conversation list: a conversation with the messages that
// are neither in the trash nor spam.
struct ConversationRow {
  Conversation conversation;
  StoredMessage last;  // the newest of them
  int count = 0;
  int unread = 0;
};

// The mailboxes of the message box page, by the page's type words.
enum class Mailbox { inbox, sent, all, trash, outbox, spam };

class MessageStore {
 public:
  const std::map<std::int32_t, StoredMessage>& messages() const { return messages_; }
  const std::map<std::int32_t, Conversation>& conversations() const { return conversations_; }
  const StoredMessage* message(std::int32_t id) const;
  const Conversation* conversation(std::int32_t id) const;
  // The conversation whose number ends in the same 11 units as `number`.
  const Conversation* conversation_of(const std::u16string& number) const;

  // Adds or replaces a message; identifiers of 0 are assigned, and a thread
  // id of 0 puts it in the conversation of its number (made when missing).
  std::int32_t put(StoredMessage message);

  // Newest first.
  std::vector<ConversationRow> conversation_rows() const;
  std::vector<StoredMessage> mailbox(Mailbox box) const;
  // Oldest first: the conversation's messages outside the trash and spam.
  std::vector<StoredMessage> conversation_messages(std::int32_t thread_id) const;
  std::vector<StoredMessage> unread() const;
  // Newest first: messages outside the trash whose body or number holds the
  // keyword (units compared exactly).
  std::vector<StoredMessage> search(const std::u16string& keyword) const;

  // The changes the phone makes on the service's commands. Unknown ids are
  // skipped.
  void trash_threads(const std::vector<std::uint32_t>& thread_ids);
  void trash_messages(const std::vector<std::uint32_t>& ids);
  void mark_spam(const std::vector<std::uint32_t>& ids, bool spam);
  void mark_spam_by_thread(const std::vector<std::uint32_t>& thread_ids);
  void delete_for_good(const std::vector<std::uint32_t>& ids);
  void restore(const std::vector<std::uint32_t>& ids);
  void empty_trash();
  void mark_thread_read(std::int32_t thread_id);

  bool operator==(const MessageStore&) const = default;

 private:
  std::int32_t conversation_for(const std::u16string& number);
  void add_conversation(std::int32_t id, const std::u16string& number);

  std::map<std::int32_t, StoredMessage> messages_;
  std::map<std::int32_t, Conversation> conversations_;
  // Number key -> the conversation that holds it, so that a large mailbox
  // loads without a walk over every conversation for each message.
  std::map<std::u16string, std::int32_t> by_key_;
  std::int32_t last_message_id_ = 0;
  std::int32_t last_conversation_id_ = 0;
};

// The last 11 units of a number, or the whole number when it is shorter.
std::u16string number_key(const std::u16string& number);

}  // namespace kilvo::dev::model
