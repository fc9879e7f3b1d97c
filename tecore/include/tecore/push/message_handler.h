#pragma once
// What a pushed message does: state changes of the session manager, the
// contact caches and the send tracking, and signals for the GUI. One
// message_handler per pushed message; the push dispatcher runs them in
// arrival order.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/message.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/zrp/msg.h"

// The layers beside the push channel that a pushed message changes. Each is
// connected at start-up; an empty one does nothing (and a pending contact
// that cannot be looked up counts as not found).
struct push_dispatch_hooks {
  // Marks the contact caches out of date.
  std::function<void()> invalidate_contacts;
  // Starts bringing the contact caches up to date on a worker.
  std::function<void()> refresh_contacts;
  // Takes the contact waiting under `key` out of the pending-transaction
  // table; nullopt when none waits there.
  std::function<std::optional<TeCore::Mdl::Contact>(unsigned key)> take_pending_contact;
  // Sends the phone returned as failed, in list order.
  std::function<void(const std::vector<unsigned>& ids)> messages_returned;
  // A send the phone delivered.
  std::function<void(unsigned msg_id)> message_delivered;
};

// Everything a handler works with.
struct push_context {
  TeCore::Svc::session_manager& session;
  TeCore::Svc::SignalManager& signals;
  push_dispatch_hooks hooks;
};

class message_handler : public boost::enable_shared_from_this<message_handler> {
 public:
  message_handler(boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg, const push_context& context);

  // Acts on `msg` by its Cmd. Never throws: a message that cannot be used,
  // or whose handling fails, is dropped.
  void dispatch();

  boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg;

 private:
  // True when the phone is to be reported online afterwards.
  bool act();
  bool phone_status();
  bool message_notice();
  bool message_received();
  bool mobile_activation();
  bool contact_pushed(TeCore::Svc::ACTION action);
  bool contacts_deleted();
  bool contact_sync_status();
  bool message_sync_status();
  bool load_prompt();
  bool messages_returned();
  bool contacts_reset();
  bool contacts_merged();
  bool acknowledged();
  bool bind_status();
  bool send_acknowledged();
  bool network_lost();
  bool session_aborted();
  bool session_lost();

  template <class T>
  const T* as() const;

  push_context m_context;
};

// The record of a received SMS: incoming, delivered (status 1), unread, with
// `text`, `number` and `time` (seconds since 1970) and every other field 0 or
// empty.
TeCore::Mdl::Message make_incoming_message(const std::u16string& text, const std::u16string& number,
                                           int time);
