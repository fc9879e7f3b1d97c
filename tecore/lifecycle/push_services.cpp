/*
 * Points contact and message hooks at the service layer and hands the set back; hooks not assigned
 * here keep what the caller put in them.
 */
#include "tecore/lifecycle/push_services.h"

#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/services/pending_contacts.h"

push_dispatch_hooks with_core_services(push_dispatch_hooks hooks, TeCore::Svc::SignalManager& signals) {
  using TeCore::Svc::MessageService;
  hooks.invalidate_contacts = [] { TeCore::Svc::ContactService::invalid_data(); };
  hooks.refresh_contacts = [] { TeCore::Svc::ContactService::refresh_in_background(); };
  hooks.take_pending_contact = [](unsigned key) { return TeCore::_trans.take_acknowledged(key); };
  // Both message hooks hold the signal manager by reference, so it must outlive every copy of the
  // returned hooks.
  hooks.message_delivered = [&signals](unsigned id) { MessageService::on_message_delivered(signals, id); };
  hooks.messages_returned = [&signals](const std::vector<unsigned>& ids) {
    MessageService::on_messages_returned(signals, ids);
  };
  return hooks;
}
