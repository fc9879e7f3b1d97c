/*
 * Serves contact reads from two in-memory tables, so a page can be tested with known data. The
 * asynchronous reads share one helper, which passes a copy of a table, or a failure text set
 * beforehand, to the base class's worker; the lookup by number runs on the caller's own thread.
 */
#include "testing/fake_contact_service.h"

#include "tecore/model/number_key.h"

namespace TeGui::testing {

FakeContactService::FakeContactService(std::vector<TeCore::Mdl::Contact> contacts,
                                       std::map<int, TeCore::Mdl::Group> groups)
    : contacts_(std::move(contacts)), groups_(std::move(groups)) {}

boost::thread FakeContactService::reply(std::string call, boost::any result) {
  if (failure_) {
    std::u16string text = *failure_;
    // Cleared before the answer starts, so the read after this one gets the table again.
    failure_.reset();
    return answer(std::move(call), text, true);
  }
  return answer(std::move(call), std::move(result));
}

void FakeContactService::getContactsAsync(int /*n*/) { keep_worker(reply("getContactsAsync", contacts_)); }

boost::thread FakeContactService::getGroupedContactsAsync() {
  return reply("getGroupedContactsAsync", groups_);
}

void FakeContactService::getContactByFieldContent(TeCore::Mdl::Contact& out, const std::u16string& number) {
  std::u16string key = TeCore::Mdl::number_key(number);
  for (const auto& contact : contacts_)
    for (const auto& field : contact.fields)
      if (TeCore::Mdl::number_key(field.GetContent()) == key) {
        out = contact;
        return;
      }
}

void FakeContactService::fail_next(std::u16string text) { failure_ = std::move(text); }

}  // namespace TeGui::testing
