/*
 * Turns one message pushed by the service into calls on the session, signals to listeners and
 * calls to hooks, all reached through the push_context. dispatch runs act, which picks a handler
 * by the command number; the handler casts the message to the class it expects and passes its
 * content on. A handler's result does not mean success: true makes dispatch report the phone as
 * online, false leaves the bind state alone. Hooks are optional and tested before each call, and
 * cached contacts are invalidated before the signal that makes listeners read them.
 */
#include "tecore/push/message_handler.h"

#include "tecore/util/date_time_util.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/reply_records.h"

namespace Cmd = TeCore::Zrp::Cmd;
using TeCore::Svc::session_manager;
using TeCore::Svc::SignalManager;
namespace Svc = TeCore::Svc;
namespace Zrp = TeCore::Zrp;

message_handler::message_handler(boost::shared_ptr<Zrp::ZRPMsg> msg, const push_context& context)
    : msg(std::move(msg)), m_context(context) {}

void message_handler::dispatch() {
  if (!msg) return;
  try {
    // Runs after the handler, so listeners get the message's own signal before the change of the
    // bind state.
    if (act()) m_context.session.mobile_bind_changed(session_manager::BIND_ONLINE);
  } catch (...) {
    // Whatever a listener or a layer throws drops this message only.
  }
}

// Null when the object is not of the class its command number promises. Handlers that need the
// content then return false without sending a signal.
template <class T>
const T* message_handler::as() const {
  return dynamic_cast<const T*>(msg.get());
}

// A new command needs a case here and a handler that returns true only if the message should mark
// the phone as online. Unknown commands are ignored.
bool message_handler::act() {
  switch (msg->cmd) {
    case Cmd::PHONE_STATUS:
      return phone_status();
    case Cmd::MSG_NOTIFICATION:
      return message_notice();
    case Cmd::MSG_RECV_NOTIFY:
      return message_received();
    case Cmd::MOBILE_ACTIVATION:
      return mobile_activation();
    case Cmd::CONTACT_ADDED:
      return contact_pushed(Svc::CONTACT_ADDED);
    case Cmd::CONTACT_UPDATED:
      return contact_pushed(Svc::CONTACT_UPDATED);
    case Cmd::CONTACTS_DELETED:
      return contacts_deleted();
    case Cmd::CONTACT_SYNC_STATUS:
      return contact_sync_status();
    case Cmd::MSG_SYNC_STATUS:
      return message_sync_status();
    case Cmd::LOAD_MSG_PROMPT:
      return load_prompt();
    case Cmd::RETURN_PKTS:
      return messages_returned();
    case Cmd::CONTACTS_RESET:
      return contacts_reset();
    case Cmd::CONTACT_MERGED:
      return contacts_merged();
    case Cmd::ACK:
      return acknowledged();
    case Cmd::STATUS_NOTIFY:
    case Cmd::POLL_STATUS:
      return bind_status();
    case Cmd::MSG_SEND_ACK:
      return send_acknowledged();
    case Cmd::LOGIN_RESPONSE:
      return network_lost();  // 4097 pushed: the network is lost
    case Cmd::SESSION_ABORTED:
      return session_aborted();
    case Cmd::SESSION_CLOSED:
      return session_lost();
    default:
      return false;
  }
}

bool message_handler::phone_status() {
  const auto* status = as<Zrp::ZRPPhoneStatus>();
  if (!status) return false;
  m_context.session.mobile_status_changed(*status);
  return true;
}

bool message_handler::message_notice() {
  const auto* notice = as<Zrp::ZRPMsgNotification>();
  if (!notice) return false;
  m_context.signals.signalMessageChanged(Svc::MESSAGE_NOTICE, notice->value);
  return true;
}

bool message_handler::message_received() {
  const auto* received = as<Zrp::ZRPMsgRecvNotify>();
  if (!received) return false;
  // The time is this computer's clock when the push is handled. The helper sets the id and the
  // notice value to 0, so both are filled in from the push before the signal goes out.
  TeCore::Mdl::Message message = make_incoming_message(received->sms.text, received->sms.address,
                                                       static_cast<int>(TeCore::DateTimeUtil::now()));
  message.id = static_cast<int>(received->msg_id);
  message.notice_value = received->sms.notice;
  m_context.signals.signalMessageChanged(Svc::MESSAGE_NEW, message);
  return true;
}

bool message_handler::mobile_activation() {
  const auto* activation = as<Zrp::ZRPMobileActivation>();
  if (!activation) return false;
  m_context.signals.signal_session_changed(Svc::MOBILE_ACTIVATION, activation->text);
  // Listeners are told, but an activation does not mark the phone as online.
  return false;
}

// Serves both added and updated contacts; `action` is the only difference and goes to the
// listeners unchanged.
bool message_handler::contact_pushed(Svc::ACTION action) {
  const auto* pushed = as<Zrp::ZRPContactMsg>();
  if (!pushed) return false;
  const TeCore::Mdl::Contact contact(pushed->contact);
  if (m_context.hooks.invalidate_contacts) m_context.hooks.invalidate_contacts();
  m_context.signals.signalContactChanged(action, contact);
  return true;
}

bool message_handler::contacts_deleted() {
  const auto* deleted = as<Zrp::ZRPContactDelMsg>();
  if (!deleted) return false;
  // An empty list changes nothing, so the cache stays and no signal goes out, yet the push still
  // marks the phone as online.
  if (!deleted->ids.empty()) {
    if (m_context.hooks.invalidate_contacts) m_context.hooks.invalidate_contacts();
    m_context.signals.signalContactChanged(Svc::CONTACTS_REMOVED, deleted->ids);
  }
  return true;
}

bool message_handler::contact_sync_status() {
  const auto* status = as<Zrp::ZRPContactSyncStatus>();
  if (!status) return false;
  // The end of the phone's synchronisation may have brought contacts that no
  // push of their own announced: the book is fetched again on a worker,
  // before the lists hear of the end, so that their reads wait for it.
  if (status->status() == Zrp::SYNC_FINISHED) {
    if (m_context.hooks.invalidate_contacts) m_context.hooks.invalidate_contacts();
    if (m_context.hooks.refresh_contacts) m_context.hooks.refresh_contacts();
  }
  // Sent for every status, not only the finished one. Listeners get a copy, which does not depend
  // on this handler's message.
  m_context.signals.signalContactChanged(Svc::CONTACT_SYNC_STATUS, Zrp::ZRPContactSyncStatus(*status));
  return false;
}

bool message_handler::message_sync_status() {
  const auto* status = as<Zrp::ZRPMsgSyncStatus>();
  if (!status) return false;
  m_context.signals.signalMessageChanged(Svc::MESSAGE_SYNC_STATUS, Zrp::ZRPMsgSyncStatus(*status));
  return false;
}

bool message_handler::load_prompt() {
  const auto* prompt = as<Zrp::ZRPLoadMsgPrompt>();
  if (!prompt) return false;
  m_context.signals.signalMessageChanged(Svc::MESSAGE_LOAD_PROMPT, prompt->count);
  return true;
}

bool message_handler::messages_returned() {
  const auto* returned = as<Zrp::ZRPReturnPkts>();
  // A message of the wrong class and an unset hook both end here without effect.
  if (returned && m_context.hooks.messages_returned) m_context.hooks.messages_returned(returned->ids);
  return false;
}

bool message_handler::contacts_reset() {
  // Needs nothing from the message, so its class is not checked; the signal carries a plain 0 in
  // place of contact data.
  if (m_context.hooks.invalidate_contacts) m_context.hooks.invalidate_contacts();
  m_context.signals.signalContactChanged(Svc::CONTACTS_RESET, 0);
  return false;
}

bool message_handler::contacts_merged() {
  const auto* merged = as<Zrp::ZRPContactMerged>();
  if (!merged) return false;
  if (m_context.hooks.invalidate_contacts) m_context.hooks.invalidate_contacts();
  m_context.signals.signalContactChanged(Svc::CONTACTS_MERGED, Zrp::ZRPContactMerged(*merged));
  return false;
}

bool message_handler::acknowledged() {
  const auto* ack = as<Zrp::ZRPAck>();
  if (!ack) return false;
  // Code 0 is reported as a success. Code 2 on a ZRPContactAddedAck announces the contact that was
  // kept under its pending key, if the hook still has one. Any other code sends no signal, but
  // like the rest it returns true and marks the phone as online.
  if (ack->code == 0) {
    m_context.signals.signal_zrp_ack(Svc::ZRP_ACKNOWLEDGED, SignalManager::ZRP_ACK_OK);
  } else if (const auto* added = as<Zrp::ZRPContactAddedAck>(); added && ack->code == 2) {
    std::optional<TeCore::Mdl::Contact> pending;
    if (m_context.hooks.take_pending_contact)
      pending = m_context.hooks.take_pending_contact(added->pending_key);
    if (pending) m_context.signals.signalContactChanged(Svc::CONTACT_ADDED, *pending);
  }
  return true;
}

bool message_handler::bind_status() {
  const auto* notice = as<Zrp::ZRPStatusNotify>();
  if (!notice) return false;
  // The status is the index, so the order matters: 1 gives BIND_OFFLINE and 3 gives BIND_READY. A
  // new entry also needs the range check below to be widened.
  static constexpr session_manager::BIND_STATE states[] = {
      session_manager::BIND_ONLINE, session_manager::BIND_OFFLINE, session_manager::BIND_REVOKED,
      session_manager::BIND_READY, session_manager::BIND_CLIENT_OUTDATED};
  // A status the phone's states do not know is dropped rather than guessed.
  if (notice->status < 0 || notice->status > 4) return false;
  // The handler must return false after this. With true, dispatch would report BIND_ONLINE next
  // and overwrite, for example, a BIND_REVOKED just set here.
  m_context.session.mobile_bind_changed(states[notice->status]);
  return false;
}

bool message_handler::send_acknowledged() {
  const auto* ack = as<Zrp::ZRPMsgSendAck>();
  if (!ack) return false;
  // Passes on only the id; finding the message that belongs to it is left to the hook.
  if (m_context.hooks.message_delivered) m_context.hooks.message_delivered(ack->msg_id);
  return true;
}

bool message_handler::network_lost() {
  // The command alone carries the news, so the message's content is not read.
  m_context.session.net_status_changed(session_manager::NETWORK_OFFLINE);
  return false;
}

bool message_handler::session_aborted() {
  m_context.signals.signal_session_changed(Svc::SESSION_ABORTED, 0);
  return false;
}

// The service closed a session that this client did not end: a restarted
// service has forgotten its sessions (our own sign-out stops the channel
// before its request goes out). The channel has stopped on this reply; the
// session takes the road of a channel that gave up, which signs in again and
// signs out only when that is refused. A service that closes each new
// session soon after its sign-in gets a few tries with growing waits; then
// the session is over (SESSION_CLOSED).
bool message_handler::session_lost() {
  // Without a signed-in session there is nothing to lose, and listeners hear nothing.
  if (!m_context.session.is_logged_in()) return false;
  m_context.session.bind_changed(session_manager::BIND_OFFLINE);
  // The result picks the signal: true means the session is being recovered and listeners hear
  // CONNECTION_LOST, false means it is over. The bind state is set to offline before either.
  if (m_context.session.session_closed_by_service())
    m_context.signals.signal_session_changed(Svc::CONNECTION_LOST, 0);
  else
    m_context.signals.signal_session_changed(Svc::SESSION_CLOSED, 0);
  return false;
}

// Builds an unread, delivered, incoming message. Every field is set here, with 0 for what text,
// number and time do not tell; a caller that knows the id or the notice value sets it afterwards.
TeCore::Mdl::Message make_incoming_message(const std::u16string& text, const std::u16string& number,
                                           int time) {
  TeCore::Mdl::Message message;
  message.id = 0;
  message.thread_id = 0;
  message.reserved = 0;
  message.type = 0;
  message.status = TeCore::Mdl::Message::STATUS_DELIVERED;
  message.body = text;
  message.number = number;
  message.direction = TeCore::Mdl::Message::DIRECTION_INCOMING;
  message.read = false;
  message.time = time;
  message.time2 = 0;
  message.notice_value = 0;
  return message;
}
