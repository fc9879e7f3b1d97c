#pragma once
// What the push channel's messages do to the core's services. The transport
// only dispatches; the wiring to the services lives with the rest of the
// process's wiring.

#include "tecore/push/push_dispatcher.h"
#include "tecore/session/signal_manager.h"

// Returns `hooks` with the core's services connected: the contact caches'
// invalidation (ContactService::invalid_data), the pending contact writes
// (_trans), and the send tracking (MessageService::on_message_delivered and
// on_messages_returned, raising through `signals`).
push_dispatch_hooks with_core_services(push_dispatch_hooks hooks, TeCore::Svc::SignalManager& signals);
