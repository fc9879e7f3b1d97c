#pragma once

// "/fetch_data.php?ssid=S&flag=F": the address book of the session's account.
// The flag bits ask for parts: 1 "contacts", 2 "group_contacts", 4 "groups".

#include <cstdint>
#include <optional>
#include <string>

#include "devservice/model/address_book.h"
#include "devservice/model_routes.h"

namespace kilvo::dev {

// The reply text for the parts `flags` names, without the UTF-16LE framing.
std::u16string contacts_page_text(const model::AddressBook& book, int flags);

std::optional<Reply> answer_contacts_page(const RecordedRequest& request, model::Model& model);

}  // namespace kilvo::dev
