/*
 * Joins the poll client to the dispatcher, so that received messages are queued for handling, and
 * lets session hooks start and stop the polling.
 */
#include "tecore/push/push_channel.h"

push_channel::push_channel(boost::asio::io_context& io, const push_context& context,
                           TeCore::Util::Clock* clock)
    : m_dispatcher(context), m_client(io, context.session, context.signals, clock) {
  m_client.set_message_sink([this](boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg) { m_dispatcher.post(msg); });
}

// Stops polling while the dispatcher that the sink posts to still exists.
push_channel::~push_channel() { m_client.stop_polling(); }

TeCore::Svc::session_hooks with_push_hooks(TeCore::Svc::session_hooks hooks, push_channel& channel) {
  // The hooks hold a reference, so the channel must outlive them.
  hooks.start_push = [&channel] { channel.client().start_polling(); };
  hooks.stop_push = [&channel] { channel.client().stop_polling(); };
  return hooks;
}
