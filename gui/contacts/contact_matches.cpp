#include "contacts/contact_matches.h"

#include <boost/make_shared.hpp>

#include "base/core_links.h"
#include "tecore/services/contact_service.h"

namespace TeGui {

std::vector<TeCore::Mdl::Contact> contact_matches(const std::u16string& text, unsigned limit) {
  std::vector<TeCore::Mdl::Contact> found;
  auto service = core().make_contact_service ? core().make_contact_service()
                                             : boost::make_shared<TeCore::Svc::ContactService>();
  if (service) service->getMatchedContacts(found, text, 0, limit);
  return found;
}

}  // namespace TeGui
