#pragma once
// One contacts page read into new caches, off the contact lock (internal to
// ContactService).

#include <map>
#include <string>
#include <string_view>

#include "services/json_readers.h"

namespace TeCore::Svc {

struct contact_page {
  contact_map contacts;
  std::map<std::u16string, int> phone_index;
  group_members members;
  group_map groups;
};

// Reads the parts `flags` asks for from the reply body (UTF-16LE bytes, the
// service's "\u" escapes kept as literal text) and finishes the contacts
// (fields sorted, "u0000" removed, the number index built). False when the
// reply is unreadable: no JSON object, or a requested part of the wrong kind.
// A requested part that is missing reads as empty. The body is read in
// place, once, row by row into the caches. The member rows of a group that
// the page's membership index lists are not kept: the index names the
// members, and the rows repeat whole contacts.
bool read_contact_page(std::string_view utf16le_body, int flags, contact_page& page);
// The same page as text in memory.
bool read_contact_page(std::u16string_view reply_text, int flags, contact_page& page);

// The reading of the first form without the finishing.
bool read_contact_parts(std::string_view utf16le_body, int flags, contact_page& page);

// One part alone, from a text that holds only it, read as the page reads it.
// Each fills caches that start empty; false (and nothing filled) when the
// text does not parse or holds a value of the wrong kind: not an array for
// the contacts and the groups, not an object for the membership index.
// Rows are arrays read by position, where a missing or malformed element
// reads as 0 or as an empty text and never as an error; a contact row's
// shown name is its display name text, else the names (getDisplayName).
bool read_contacts(std::u16string_view json, contact_map& contacts);
bool read_groups(std::u16string_view json, group_map& groups);
bool read_group_contacts(std::u16string_view json, group_members& members);

// `text` without any "u0000", removed in one left-to-right pass; what a
// removal joins is not looked at again.
std::u16string remove_u0000(const std::u16string& text);

}  // namespace TeCore::Svc
