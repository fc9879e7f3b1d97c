#pragma once

#include <string>
#include <vector>

#include "tecore/model/contact.h"

namespace TeCore::Mdl {

// A contact group. `contact_count` is the service's member count; when the
// grouped contacts are read it is replaced by the number of `contacts`.
struct Group {
  int id = 0;
  std::u16string name;
  int contact_count = 0;
  std::vector<Contact> contacts;  // the members

  bool operator==(const Group&) const = default;
};

}  // namespace TeCore::Mdl
