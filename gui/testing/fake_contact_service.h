#pragma once
// A contact service that answers from a table.

#include <optional>
#include <string>
#include <vector>

#include "tecore/model/contact.h"
#include "testing/fake_service.h"

namespace TeGui::testing {

class FakeContactService : public fake_service {
 public:
  explicit FakeContactService(std::vector<TeCore::Mdl::Contact> contacts = {});

  // Answers every contact of the table (std::vector<Contact>).
  boost::thread getContactsAsync();
  // Answers the contacts whose shown name or a field holds `text`.
  boost::thread getMatchedContactsAsync(const std::u16string& text);
  // The contact holding a field whose number key is that of `number`.
  std::optional<TeCore::Mdl::Contact> getContactByFieldContent(const std::u16string& number);
  // Fails the next operation with this text instead of answering.
  void fail_next(std::u16string text);

 private:
  boost::thread reply(std::string call, boost::any result);

  std::vector<TeCore::Mdl::Contact> contacts_;
  std::optional<std::u16string> failure_;
};

}  // namespace TeGui::testing
