#pragma once
// The phone's messages as the service stores them: pages of conversations,
// mailboxes, the messages of one conversation, single conversations, unread
// messages and search results, each one query page; the changes that move
// messages about (trash, spam, restore, empty the trash, mark read); and the
// sending of SMS with the tracking of their delivery.
//
// The conversation list also keeps two process-wide maps for synchronous
// lookups on the GUI thread: number -> conversation, and contact -> message
// statistics. They describe the conversation page read last.

#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <string>
#include <vector>

#include "tecore/model/message.h"
#include "tecore/model/message_thread.h"
#include "tecore/model/page.h"
#include "tecore/model/status.h"
#include "tecore/services/async_service.h"
#include "tecore/session/actions.h"

namespace TeCore::Zrp {
class ZRPMsg;
}

namespace TeCore::Svc {

class SignalManager;

// The mailboxes of loadMessages.
enum VIEW_TYPES {
  VIEW_THREADS = 1,  // the conversation list; loadMessages sends no type word for it
  VIEW_INBOX = 2,
  VIEW_SENT = 3,
  VIEW_ALL = 4,
  VIEW_DELETED = 5,
  VIEW_OUTBOX = 6,
  VIEW_SPAM = 7,
};

class MessageService : public AsyncService, public boost::enable_shared_from_this<MessageService> {
 public:
  // Changes and sends raise their signals on the process-wide queue
  // (Svc::_signal_mgr), or on `signals` (tests).
  MessageService();
  explicit MessageService(SignalManager& signals);

  // Reads. Each reports through on_success (the payload named) or on_failure
  // (a std::u16string text); an exact {"data":null} reply is success without
  // reading where noted.
  // page_thread with names; replaces the two maps.
  void getThreads(unsigned page, unsigned delta);
  // Appends to `out` (unless {"data":null}); reports through success(), so
  // that a cancel() meanwhile gives on_cancelled.
  void getMessagesByThread(int thread_id, std::u16string number, std::vector<Mdl::Message>& out,
                           int message_id, bool is_search, bool older);
  // page_message with names; {"data":null} is an empty page.
  void loadMessages(VIEW_TYPES view, unsigned page, unsigned delta);
  // MessageThread; {"data":null} leaves `out` as it was.
  void getThreadByNo(Mdl::MessageThread& out, std::u16string number);
  void getThreadById(Mdl::MessageThread& out, int id);
  void getUnreadMessages(std::vector<Mdl::Message>& out);
  // "find:spam" reads the spam box; names filled.
  void searchMessages(std::u16string keyword, std::vector<Mdl::Message>& out, unsigned page);

  boost::thread getThreadsAsync(unsigned page, unsigned delta);
  boost::thread loadMessagesAsync(VIEW_TYPES view, unsigned page, unsigned delta);
  // Kept in `worker`, so cancel() applies; a worker held before runs on.
  void getMessagesByThreadAsync(int thread_id, std::u16string number, std::vector<Mdl::Message>& out,
                                int message_id, bool is_search, bool older);
  boost::thread searchMessagesAsync(std::u16string keyword, std::vector<Mdl::Message>& out, unsigned page);
  boost::thread getThreadByNoAsync(Mdl::MessageThread& out, std::u16string number);
  boost::thread getThreadByIdAsync(Mdl::MessageThread& out, int id);
  boost::thread getUnreadMessagesAsync(std::vector<Mdl::Message>& out);

  // Changes, each one ZRP request. The id lists go as given (order and
  // duplicates kept). A completed exchange is success (the reply is not
  // read, except by clear_trash): on_success with the ids, then, for the two
  // that have one, the signal (11 THREADS_DELETED, 21 MESSAGES_REMOVED). A
  // failed exchange gives on_failure "网络错误" and no signal.
  void delThreads(std::vector<int> thread_ids);
  void removeMessages(std::vector<int> ids);
  void markAsSpam(std::vector<unsigned> ids, bool spam);
  // The request carries no flag: "not spam" sends what "spam" sends.
  void markAsSpamByThread(std::vector<unsigned> thread_ids, bool spam);
  void deleteMessages(std::vector<int> ids);
  void restoreMessages(std::vector<int> ids);
  // Success (int 0) only for a plain response with result 0; any other reply
  // gives "未知错误".
  void clear_trash();
  // No callbacks: a failure is dropped.
  void MarkThreadAsRead(int thread_id);
  void SendLoadMsgsReq(bool flag);

  boost::thread delThreadsAsync(std::vector<int> thread_ids);
  boost::thread removeMessagesAsync(std::vector<int> ids);
  boost::thread markAsSpamAsync(std::vector<unsigned> ids, bool spam);
  boost::thread markAsSpamByThreadAsync(std::vector<unsigned> thread_ids, bool spam);
  boost::thread deleteMessagesAsync(std::vector<int> ids);
  boost::thread restoreMessagesAsync(std::vector<int> ids);
  boost::thread clear_trash_async();
  boost::thread MarkThreadAsReadAsync(int thread_id);
  boost::thread SendLoadMsgsReqAsync(bool flag);

  // Sending. Signal 20 announces the message before anything is sent;
  // signal 23 reports its state after the reply: 0 accepted (with the
  // service's id), 2 refused or no usable reply, 3 network failure; any
  // other result code reports nothing. An accepted send to one number waits
  // in pending_sends for the phone's report. Both forms mark the send
  // (Message::send_token, the caller's mark or a new one): signal 20 and the
  // signal 23 after the reply carry the mark; the phone's later reports
  // carry the id that the acceptance gave.
  // The conversation window's form: no callbacks; the contact's statistics
  // count the message whatever the outcome.
  void sendMessage(Mdl::Message& message);
  boost::thread sendMessageAsync(Mdl::Message& message);
  // The compose window's form: nothing at all for no numbers; else the
  // signals, then on_success with the accepted id (unsigned, 0 when none).
  // One request goes out for all numbers, but the message is announced and
  // reported once per number, each copy naming its number and marked on
  // its own, so that the conversation of every number shows it.
  void sendMessage(std::u16string text, std::vector<std::u16string> numbers);
  boost::thread sendMessageAsync(std::u16string text, std::vector<std::u16string> numbers);

  // The phone's reports, from the push channel: one sent message, or a list
  // of returned ones (walked in order up to the first id the table does not
  // hold). Each raises signal 23 (1 sent, 2 returned) with the number the
  // table held.
  static void on_message_delivered(SignalManager& signals, unsigned id);
  static void on_messages_returned(SignalManager& signals, const std::vector<unsigned>& ids);

  // Synchronous lookups in the maps (no network).
  void get_contact_status(std::map<int, Mdl::contact_status>& out);
  int FindThreadId(const std::u16string& number);

  // Empties both maps.
  static void forget_data();

  // The process-wide maps, guarded by m_mutex.
  static std::map<std::u16string, int> m_thread_map;
  static std::map<int, Mdl::contact_status> m_contact_status;
  static boost::mutex m_mutex;

 protected:
  SignalManager* signals_ = nullptr;

 private:
  void fail(const char16_t* text);
  // Sends a change and reports it: on_success with `ids`, then `raise`.
  template <class Ids>
  void send_change(const Zrp::ZRPMsg& request, const Ids& ids, void (MessageService::*raise)(const Ids&));
  void raise_threads_deleted(const std::vector<int>& ids);
  // One send request to `numbers` (the text, mode and reserved number of the
  // first message); its outcome is applied to each of `messages` and
  // reported for each. Returns the accepted id, 0 when there is none.
  unsigned send_sms_request(std::vector<Mdl::Message> messages, std::vector<std::u16string> numbers);
  void raise_message(ACTION action, const Mdl::Message& message);
  static void count_sent(const Mdl::Message& message);
  void raise_messages_removed(const std::vector<int>& ids);
  static void fill_names(std::vector<Mdl::Message>& messages);
  static void fill_thread_names(page_thread& page);
};

}  // namespace TeCore::Svc
