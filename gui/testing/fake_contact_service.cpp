#include "testing/fake_contact_service.h"

#include "tecore/model/number_key.h"
#include "tecore/util/utf.h"

namespace TeGui::testing {
namespace {

bool holds(const TeCore::Mdl::Contact& contact, const std::u16string& text) {
  if (contact.getDisplayName(u"").find(text) != std::u16string::npos) return true;
  for (const auto& field : contact.fields)
    if (field.GetContent().find(text) != std::u16string::npos) return true;
  return false;
}

}  // namespace

FakeContactService::FakeContactService(std::vector<TeCore::Mdl::Contact> contacts)
    : contacts_(std::move(contacts)) {}

boost::thread FakeContactService::reply(std::string call, boost::any result) {
  if (failure_) {
    std::u16string text = *failure_;
    failure_.reset();
    return answer(std::move(call), text, true);
  }
  return answer(std::move(call), std::move(result));
}

boost::thread FakeContactService::getContactsAsync() { return reply("getContactsAsync", contacts_); }

boost::thread FakeContactService::getMatchedContactsAsync(const std::u16string& text) {
  std::vector<TeCore::Mdl::Contact> found;
  for (const auto& contact : contacts_)
    if (holds(contact, text)) found.push_back(contact);
  return reply("getMatchedContactsAsync " + TeCore::utf16_to_utf8(text), found);
}

std::optional<TeCore::Mdl::Contact> FakeContactService::getContactByFieldContent(
    const std::u16string& number) {
  std::u16string key = TeCore::Mdl::number_key(number);
  for (const auto& contact : contacts_)
    for (const auto& field : contact.fields)
      if (TeCore::Mdl::number_key(field.GetContent()) == key) return contact;
  return std::nullopt;
}

void FakeContactService::fail_next(std::u16string text) { failure_ = std::move(text); }

}  // namespace TeGui::testing
