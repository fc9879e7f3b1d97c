/*
 * Makes a new contact service for each call and returns what it filled in, or an empty list when
 * no service is available.
 */
#include "contacts/contact_matches.h"

#include "base/core_links.h"
#include "tecore/services/contact_service.h"

namespace TeGui {

std::vector<TeCore::Mdl::Contact> contact_matches(const std::u16string& text, unsigned limit) {
  std::vector<TeCore::Mdl::Contact> found;
  auto service = new_contact_service();
  if (service) service->getMatchedContacts(found, text, 0, limit);
  return found;
}

}  // namespace TeGui
