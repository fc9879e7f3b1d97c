// The changes of MessageService: one ZRP request each.
#include "services/login_exchange.h"
#include "services/service_texts.h"
#include "tecore/services/message_service.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/network_exception.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/message_requests.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/session_requests.h"

namespace TeCore::Svc {
namespace {

constexpr char16_t kUnknownError[] = u"未知错误";

// Parentheses are not needed: iterators do not convert to unsigned, so the braces pick the range
// constructor. Each id is converted modulo 2^32 where int has 32 bits, so -1 would go out as
// 4294967295.
std::vector<unsigned> unsigned_ids(const std::vector<int>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace

// Posts one change and reports it. The reply is not examined: an exchange that returns at all
// counts as success, whatever the service answered. An empty id list is still posted and reported.
// Only network_exception becomes a failure; any other exception passes to the caller before
// on_success or the signal is reached.
template <class Ids>
void MessageService::send_change(const Zrp::ZRPMsg& request, const Ids& ids,
                                 void (MessageService::*raise)(const Ids&)) {
  try {
    exchange_plain(request);
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  // The requester hears of the change before the signal goes out, and both get the ids as the
  // caller gave them, not the unsigned copies in the request.
  if (on_success) on_success(ids);
  if (raise) (this->*raise)(ids);
}

void MessageService::raise_threads_deleted(const std::vector<int>& ids) {
  // Without a signal manager the change is still made and on_success still runs; just the signal
  // is left out.
  if (signals_) signals_->signalMessageThreadChanged(THREADS_DELETED, ids);
}

void MessageService::raise_messages_removed(const std::vector<int>& ids) {
  if (signals_) signals_->signalMessageChanged(MESSAGES_REMOVED, ids);
}

void MessageService::delThreads(std::vector<int> thread_ids) {
  send_change(Zrp::ZRPThreadsDelete(unsigned_ids(thread_ids)), thread_ids,
              &MessageService::raise_threads_deleted);
}

void MessageService::removeMessages(std::vector<int> ids) {
  send_change(Zrp::ZRPMessagesRemove(unsigned_ids(ids)), ids, &MessageService::raise_messages_removed);
}

void MessageService::markAsSpam(std::vector<unsigned> ids, bool spam) {
  // Ids must be named here, because a bare nullptr gives the compiler nothing to deduce the member
  // pointer's type from. These ids are unsigned already, so on_success gets a vector of unsigned,
  // where the deleting and restoring calls hand it a vector of int.
  send_change<std::vector<unsigned>>(Zrp::ZRPMessagesSpam(ids, spam), ids, nullptr);
}

void MessageService::markAsSpamByThread(std::vector<unsigned> thread_ids, bool spam) {
  send_change<std::vector<unsigned>>(Zrp::ZRPMessagesSpamByThread(thread_ids, spam), thread_ids, nullptr);
}

void MessageService::deleteMessages(std::vector<int> ids) {
  send_change<std::vector<int>>(Zrp::ZRPMessagesDelete(unsigned_ids(ids)), ids, nullptr);
}

void MessageService::restoreMessages(std::vector<int> ids) {
  send_change<std::vector<int>>(Zrp::ZRPMessagesRestore(unsigned_ids(ids)), ids, nullptr);
}

void MessageService::clear_trash() {
  boost::shared_ptr<Zrp::ZRPMsg> reply;
  try {
    reply = exchange_plain(Zrp::ZRPMsg(Zrp::Cmd::EMPTY_TRASH));
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  // Unlike the changes above, this one depends on the answer. An empty reply gives a null pointer,
  // which the cast passes through, so it ends as kUnknownError together with a reply of another
  // type, another command or a nonzero code.
  const auto* response = dynamic_cast<const Zrp::ZRPResponse*>(reply.get());
  if (!response || response->cmd != Zrp::Cmd::RESPONSE || response->code != 0) return fail(kUnknownError);
  // There are no ids to report, so the callback gets a plain int 0.
  if (on_success) on_success(0);
}

void MessageService::MarkThreadAsRead(int thread_id) {
  try {
    // A network failure is dropped and success is not announced either, so the caller cannot tell
    // the outcome from callbacks or signals.
    exchange_plain(Zrp::ZRPMessageMarkThreadRead(static_cast<unsigned>(thread_id)));
  } catch (const network_exception&) {
  }
}

void MessageService::SendLoadMsgsReq(bool flag) {
  try {
    exchange_plain(Zrp::ZRPMsgUploadReq(flag));
  } catch (const network_exception&) {
  }
}

boost::thread MessageService::delThreadsAsync(std::vector<int> thread_ids) {
  return start_async(*this, &MessageService::delThreads, std::move(thread_ids));
}
boost::thread MessageService::removeMessagesAsync(std::vector<int> ids) {
  return start_async(*this, &MessageService::removeMessages, std::move(ids));
}
boost::thread MessageService::markAsSpamAsync(std::vector<unsigned> ids, bool spam) {
  return start_async(*this, &MessageService::markAsSpam, std::move(ids), spam);
}
boost::thread MessageService::markAsSpamByThreadAsync(std::vector<unsigned> thread_ids, bool spam) {
  return start_async(*this, &MessageService::markAsSpamByThread, std::move(thread_ids), spam);
}
boost::thread MessageService::deleteMessagesAsync(std::vector<int> ids) {
  return start_async(*this, &MessageService::deleteMessages, std::move(ids));
}
boost::thread MessageService::restoreMessagesAsync(std::vector<int> ids) {
  return start_async(*this, &MessageService::restoreMessages, std::move(ids));
}
boost::thread MessageService::clear_trash_async() { return start_async(*this, &MessageService::clear_trash); }
boost::thread MessageService::MarkThreadAsReadAsync(int thread_id) {
  return start_async(*this, &MessageService::MarkThreadAsRead, thread_id);
}
boost::thread MessageService::SendLoadMsgsReqAsync(bool flag) {
  return start_async(*this, &MessageService::SendLoadMsgsReq, flag);
}

}  // namespace TeCore::Svc
