#pragma once
// The contacts that match a typed text, read at once on the GUI thread (the
// read may wait while the core refreshes its copy of the address book).

#include <string>
#include <vector>

#include "tecore/model/contact.h"

namespace TeGui {

// In pinyin order; every contact for "" and "*", else at most `limit`
// matches (0: no limit).
std::vector<TeCore::Mdl::Contact> contact_matches(const std::u16string& text, unsigned limit = 0);

}  // namespace TeGui
