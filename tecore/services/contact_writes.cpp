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
  // The walk reads the shared book, off the contact lock: a search of a big
  // book must not hold up the readers of the window.
  std::shared_ptr<const contact_book> book;
  {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    book = current_book();
  }
  // The book's contacts are in identifier order, as the caches are.
  const std::vector<Mdl::Contact>& contacts = book->contacts;
  if (pattern.empty() || pattern == u"*") {
    out.insert(out.end(), contacts.begin(), contacts.end());
  } else {
    out.clear();
    PinYinUtil pinyin;
    const std::size_t most = limit == 0 ? contacts.size() : limit;
    // The limit applies in identifier order, before the sort.
    for (auto each = contacts.begin(); each != contacts.end() && out.size() < most; ++each) {
      if (matches(*each, pattern, pinyin)) out.push_back(*each);
    }
  }
  sort_by_pinyin(out);
}

boost::thread ContactService::getMatchedContactsAsync(const std::u16string& pattern, unsigned limit) {
  return start_async(
      *this,
      [](ContactService& self, const std::u16string& text, unsigned most) {
        std::vector<Mdl::Contact> found;
        self.getMatchedContacts(found, text, 0, most);
        call(self.on_success, found);
      },
      pattern, limit);
}

}  // namespace TeCore::Svc
