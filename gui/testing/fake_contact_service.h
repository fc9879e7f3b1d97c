#pragma once
// A contact service that answers from a table, with the names and payload
// types of TeCore::Svc::ContactService.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/group.h"
#include "testing/fake_service.h"

namespace TeGui::testing {

class FakeContactService : public fake_service {
 public:
  explicit FakeContactService(std::vector<TeCore::Mdl::Contact> contacts = {},
                              std::map<int, TeCore::Mdl::Group> groups = {});

  // Every contact of the table (std::vector<Contact>) to on_success; the
  // thread is kept, so cancel() applies. The int is not used.
  void getContactsAsync(int n);
  // The groups (std::map<int, Group>) to on_success.
  boost::thread getGroupedContactsAsync();
  // The contact holding a field whose number key is that of `number`;
  // `out` is left as it was when there is none.
  void getContactByFieldContent(TeCore::Mdl::Contact& out, const std::u16string& number);
  // Fails the next asynchronous read with this text instead of answering.
  void fail_next(std::u16string text);

 private:
  boost::thread reply(std::string call, boost::any result);

  std::vector<TeCore::Mdl::Contact> contacts_;
  std::map<int, TeCore::Mdl::Group> groups_;
  std::optional<std::u16string> failure_;
};

}  // namespace TeGui::testing
