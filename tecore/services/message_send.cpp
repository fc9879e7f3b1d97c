// Sending SMS and following their delivery.
#include <atomic>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "services/login_exchange.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/services/pending_sends.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/network_exception.h"
#include "tecore/util/clock.h"
#include "tecore/util/date_time_util.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/message_requests.h"
#include "tecore/zrp/replies.h"

namespace TeCore::Svc {

// pending_sends and pending_sends_mutex are built with the other
// process-wide objects (lifecycle/process_objects.cpp), in their order.

namespace {

using lock_guard = boost::lock_guard<boost::mutex>;

constexpr int kAccepted = 4;

// The reply of a send: nothing for a reply of another kind or none at all.
const Zrp::ZRPSyncResponse* sync_response(const boost::shared_ptr<Zrp::ZRPMsg>& reply) {
  if (!reply || (reply->cmd != Zrp::Cmd::SYNC_RESPONSE && reply->cmd != Zrp::Cmd::SYNC_RESPONSE + 1))
    return nullptr;
  return dynamic_cast<const Zrp::ZRPSyncResponse*>(reply.get());
}

Mdl::Message report(unsigned id, int status, std::u16string number) {
  Mdl::Message message;
  message.id = static_cast<int>(id);
  message.status = status;
  message.type = 0;
  message.number = std::move(number);
  return message;
}

int now() { return static_cast<int>(DateTimeUtil::now()); }

// Marks unique in the process; a caller's own mark is kept.
void mark_send(Mdl::Message& message) {
  static std::atomic<std::uint64_t> last_token{0};
  if (message.send_token == 0) message.send_token = ++last_token;
}

}  // namespace

void MessageService::raise_message(ACTION action, const Mdl::Message& message) {
  if (signals_) signals_->signalMessageChanged(action, message);
}

unsigned MessageService::send_sms_request(std::vector<Mdl::Message> messages,
                                          std::vector<std::u16string> numbers) {
  if (messages.empty()) return 0;
  const Mdl::Message& first = messages.front();
  boost::shared_ptr<Zrp::ZRPMsg> reply;
  const auto report_all = [&](auto&& change) {
    for (Mdl::Message& message : messages) {
      change(message);
      raise_message(MESSAGE_STATUS, message);
    }
  };
  try {
    // The sender account is kept in the request, not sent.
    reply = exchange_plain(
        Zrp::ZRPMsgSendReq(first.body, first.type, u"", static_cast<unsigned>(first.reserved), numbers));
  } catch (const network_exception&) {
    report_all([](Mdl::Message& message) {
      message.type = 0;
      message.status = Mdl::Message::STATUS_NETWORK_ERROR;
    });
    return 0;
  }
  // Only an acceptance sends: a refusal, and any code the protocol gives no
  // meaning, fail the send, so that every window shows the same outcome.
  const Zrp::ZRPSyncResponse* response = sync_response(reply);
  if (!response || response->code != kAccepted) {
    report_all([](Mdl::Message& message) { message.status = Mdl::Message::STATUS_FAILED; });
    return 0;
  }
  const auto accept = [id = response->id](Mdl::Message& message) {
    message.type = 0;
    message.status = Mdl::Message::STATUS_ACCEPTED;
    message.id = static_cast<int>(id);
  };
  if (numbers.size() != 1) {
    report_all(accept);
    return response->id;
  }
  // The acceptance is queued before the entry can be taken, so a phone
  // report racing it is always reported after it.
  lock_guard lock(pending_sends_mutex);
  drop_expired_pending_sends();
  if (pending_sends.emplace(response->id, numbers.front()).second)
    pending_send_times[response->id] = Util::core_clock().now();
  report_all(accept);
  return response->id;
}

void MessageService::count_sent(const Mdl::Message& message) {
  Mdl::Contact contact;
  boost::make_shared<ContactService>()->getContactByFieldContent(contact, message.number);
  if (contact.id <= 0) return;
  lock_guard lock(m_mutex);
  const auto [entry, added] =
      m_contact_status.try_emplace(contact.id, Mdl::contact_status{1, message.time, 0});
  if (added) return;
  ++entry->second.count;
  entry->second.last_time = message.time;
}

void MessageService::sendMessage(Mdl::Message& message) {
  message.direction = Mdl::Message::DIRECTION_OUTGOING;
  message.read = true;
  message.time = now();
  message.time2 = now();
  mark_send(message);
  raise_message(MESSAGE_NEW, message);
  send_sms_request({message}, {message.number});
  count_sent(message);
}

void MessageService::sendMessage(std::u16string text, std::vector<std::u16string> numbers) {
  if (numbers.empty()) return;
  Mdl::Message message;
  message.direction = Mdl::Message::DIRECTION_OUTGOING;
  message.type = 0;
  message.read = true;
  message.time = now();
  message.time2 = message.time;
  message.body = std::move(text);
  // The service takes one request for all numbers, but each conversation
  // shows the message with its own number: it is announced and reported
  // once per number, each copy with a mark of its own.
  std::vector<Mdl::Message> copies;
  copies.reserve(numbers.size());
  for (const std::u16string& number : numbers) {
    Mdl::Message& copy = copies.emplace_back(message);
    copy.number = number;
    mark_send(copy);
    raise_message(MESSAGE_NEW, copy);
  }
  const unsigned id = send_sms_request(std::move(copies), std::move(numbers));
  if (on_success) on_success(id);
}

boost::thread MessageService::sendMessageAsync(Mdl::Message& message) {
  return start_async(
      *this, static_cast<void (MessageService::*)(Mdl::Message&)>(&MessageService::sendMessage), message);
}

boost::thread MessageService::sendMessageAsync(std::u16string text, std::vector<std::u16string> numbers) {
  return start_async(*this,
                     static_cast<void (MessageService::*)(std::u16string, std::vector<std::u16string>)>(
                         &MessageService::sendMessage),
                     std::move(text), std::move(numbers));
}

void drop_expired_pending_sends() {
  const auto now = Util::core_clock().now();
  for (auto at = pending_send_times.begin(); at != pending_send_times.end();) {
    if (now - at->second < kPendingSendLifetime) {
      ++at;
      continue;
    }
    pending_sends.erase(at->first);
    at = pending_send_times.erase(at);
  }
}

void clear_pending_sends() {
  lock_guard lock(pending_sends_mutex);
  pending_sends.clear();
  pending_send_times.clear();
}

void MessageService::on_message_delivered(SignalManager& signals, unsigned id) {
  std::u16string number;
  {
    lock_guard lock(pending_sends_mutex);
    drop_expired_pending_sends();
    const auto found = pending_sends.find(id);
    if (found == pending_sends.end()) return;
    number = std::move(found->second);
    pending_sends.erase(found);
    pending_send_times.erase(id);
  }
  if (!number.empty())
    signals.signalMessageChanged(MESSAGE_STATUS, report(id, Mdl::Message::STATUS_DELIVERED, number));
}

void MessageService::on_messages_returned(SignalManager& signals, const std::vector<unsigned>& ids) {
  lock_guard lock(pending_sends_mutex);
  drop_expired_pending_sends();
  for (const unsigned id : ids) {
    const auto found = pending_sends.find(id);
    // The walk stops at the first id the table does not hold.
    if (found == pending_sends.end()) return;
    std::u16string number = std::move(found->second);
    pending_sends.erase(found);
    pending_send_times.erase(id);
    if (!number.empty())
      signals.signalMessageChanged(MESSAGE_STATUS, report(id, Mdl::Message::STATUS_FAILED, number));
  }
}

}  // namespace TeCore::Svc
