#pragma once
// One contacts page read into new caches, off the contact lock (internal to
// ContactService).

#include <map>
#include <string>

#include "services/json_readers.h"

namespace TeCore::Svc {

struct contact_page {
  contact_map contacts;
  std::map<std::u16string, int> phone_index;
  group_members members;
  group_map groups;
};

// Reads the parts `flags` asks for from the reply text and finishes the
// contacts (fields sorted, "u0000" removed, the number index built). False
// when the reply is unreadable: no JSON object, or a requested part of the
// wrong kind. A requested part that is missing reads as empty. The text is
// let go as soon as it is parsed (it is megabytes for a big address book).
// The member rows of a group that the page's membership index lists are not
// kept: the index names the members, and the rows repeat whole contacts.
bool read_contact_page(std::u16string reply_text, int flags, contact_page& page);

// `text` without any "u0000", removed in one left-to-right pass; what a
// removal joins is not looked at again.
std::u16string remove_u0000(const std::u16string& text);

}  // namespace TeCore::Svc
