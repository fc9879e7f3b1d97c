/*
 * Joins a polling client to a dispatcher: what the client passes to its message sink is posted to
 * the dispatcher. Two helpers fill in hook sets, so that session code can start and stop the
 * polling and the dispatcher can reach the contact and message services.
 */
#include "tecore/transport/push_channel.h"

#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/services/pending_contacts.h"

push_channel::push_channel(boost::asio::io_context& io, const push_context& context,
                           TeCore::Util::Clock* clock)
    : m_dispatcher(context), m_client(io, context.session, context.signals, clock) {
  m_client.set_message_sink([this](boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg) { m_dispatcher.post(msg); });
}

// Polling stops while both members still exist, because the sink captures this and posts to
// m_dispatcher.
push_channel::~push_channel() { m_client.stop_polling(); }

// The hooks keep a reference to channel, so it must outlive every copy of them.
TeCore::Svc::session_hooks with_push_hooks(TeCore::Svc::session_hooks hooks, push_channel& channel) {
  hooks.start_push = [&channel] { channel.client().start_polling(); };
  hooks.stop_push = [&channel] { channel.client().stop_polling(); };
  return hooks;
}

push_dispatch_hooks with_core_services(push_dispatch_hooks hooks, TeCore::Svc::SignalManager& signals) {
  using TeCore::Svc::MessageService;
  hooks.invalidate_contacts = [] { TeCore::Svc::ContactService::invalid_data(); };
  hooks.take_pending_contact = [](unsigned key) { return TeCore::_trans.take_acknowledged(key); };
  hooks.message_delivered = [&signals](unsigned id) { MessageService::on_message_delivered(signals, id); };
  hooks.messages_returned = [&signals](const std::vector<unsigned>& ids) {
    MessageService::on_messages_returned(signals, ids);
  };
  return hooks;
}
