// The writes and the search of ContactService.
#include <boost/thread/locks.hpp>

#include "services/service_texts.h"
#include "tecore/model/number_key.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/pending_contacts.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/network_exception.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/contact_requests.h"
#include "tecore/zrp/frame.h"
#include "tecore/zrp/replies.h"

namespace TeCore::Svc {
namespace {

Zrp::ZRPContactAddOrMod add_or_mod_request(const Mdl::Contact& c) {
  std::vector<Zrp::ZRPContactField> fields;
  for (const Mdl::ContactField& field : c.fields) fields.push_back(field.data);
  return Zrp::ZRPContactAddOrMod(c.id, c.first_name, c.last_name, std::move(fields));
}

// The stored contact of an insert's reply: Cmd 19 or 20 with code 0.
const Zrp::ZRPContactMsg* stored_contact(const boost::shared_ptr<Zrp::ZRPMsg>& reply) {
  if (!reply || (reply->cmd != Zrp::Cmd::CONTACT_ADDED && reply->cmd != Zrp::Cmd::CONTACT_UPDATED))
    return nullptr;
  const auto* message = dynamic_cast<const Zrp::ZRPContactMsg*>(reply.get());
  return message && message->code == 0 ? message : nullptr;
}

}  // namespace

ContactService::ContactService(SignalManager& signals) : signals_(&signals) {}

void ContactService::mark_out_of_date(int bits) {
  boost::lock_guard<boost::mutex> lock(m_mutex);
  if (bits & CONTACTS_BIT) m_contacts_is_valid = false;
  if (bits & GROUP_CONTACTS_BIT) m_group_contact_is_valid = false;
}

void ContactService::raise(ACTION action, boost::any value) {
  if (signals_) signals_->signalContactChanged(action, std::move(value));
}

std::optional<boost::shared_ptr<Zrp::ZRPMsg>> ContactService::send_write(const Zrp::ZRPMsg& request,
                                                                         int bits) {
  // Marked again after the reply, so that a refresh that ran meanwhile does
  // not count as up to date.
  mark_out_of_date(bits);
  reply_holder reply;
  try {
    std::string frame;
    Zrp::write_frame(request, frame);
    post_request(request_endpoint("/zrp/msg/", std::move(frame)), reply);
  } catch (const network_exception&) {
    if (on_failure) on_failure(std::u16string(kNetworkError));
    return std::nullopt;
  }
  mark_out_of_date(bits);
  // A body the reader rejects counts as a network failure; no body at all is
  // a reply like any other.
  boost::shared_ptr<Zrp::ZRPMsg> message = reply.message();
  if (!message && !reply.body.empty()) {
    if (on_failure) on_failure(std::u16string(kNetworkError));
    return std::nullopt;
  }
  return message;
}

void ContactService::updateContact(Mdl::Contact& c) {
  c.display_name = c.getDisplayName(nullptr);
  const Zrp::ZRPContactAddOrMod request = add_or_mod_request(c);
  _trans.add_update(request.trans_id, c);
  if (!send_write(request, CONTACTS_BIT)) return;
  raise(CONTACT_UPDATED, c);
}

void ContactService::insertContact(Mdl::Contact& c) {
  c.display_name = c.getDisplayName(nullptr);
  const std::optional<boost::shared_ptr<Zrp::ZRPMsg>> reply =
      send_write(add_or_mod_request(c), CONTACTS_BIT | GROUP_CONTACTS_BIT);
  if (!reply) return;
  const Zrp::ZRPContactMsg* stored = stored_contact(*reply);
  if (!stored) return;
  c.id = stored->contact.id;
  _trans.add_insert(static_cast<unsigned>(c.id), c);
  raise(CONTACT_ADDED, c);
}

void ContactService::delContact(int id) {
  if (!send_write(Zrp::ZRPContactDelete(id), CONTACTS_BIT | GROUP_CONTACTS_BIT)) return;
  raise(CONTACT_DELETED, id);
}

boost::thread ContactService::insertContactAsync(Mdl::Contact& c) {
  return start_async(*this, &ContactService::insertContact, c);
}

boost::thread ContactService::updateContactAsync(Mdl::Contact& c) {
  return start_async(*this, &ContactService::updateContact, c);
}

boost::thread ContactService::delContactAsync(int id) {
  return start_async(*this, &ContactService::delContact, id);
}

bool ContactService::matches(const Mdl::Contact& contact, const std::u16string& pattern,
                             PinYinUtil& pinyin) const {
  // A Chinese first character asks for the shown name only.
  if (pattern.front() > 0xFF) return contact.display_name.find(pattern) != std::u16string::npos;
  if (pinyin.match(contact.pinyin, pattern)) return true;
  for (const Mdl::ContactField& field : contact.fields) {
    if (field.data.primary_type == Zrp::VCARD_TEL &&
        Mdl::number_key(field.data.value).find(pattern) != std::u16string::npos)
      return true;
  }
  return false;
}

void ContactService::getMatchedContacts(std::vector<Mdl::Contact>& out, const std::u16string& pattern, int,
                                        unsigned limit) {
  fetch_data();
  if (pattern.empty() || pattern == u"*") {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    for (const auto& [id, contact] : m_contacts) out.push_back(contact);
  } else {
    out.clear();
    PinYinUtil pinyin;
    boost::lock_guard<boost::mutex> lock(m_mutex);
    const std::size_t most = limit == 0 ? m_contacts.size() : limit;
    // The limit applies in identifier order, before the sort.
    for (auto each = m_contacts.begin(); each != m_contacts.end() && out.size() < most; ++each) {
      if (matches(each->second, pattern, pinyin)) out.push_back(each->second);
    }
  }
  sort_by_pinyin(out);
}

}  // namespace TeCore::Svc
