#include "services/contact_page.h"

#include <utility>
#include <vector>

#include "tecore/model/number_key.h"
#include "tecore/services/contact_service.h"
#include "tecore/zrp/contact_types.h"

namespace TeCore::Svc {
namespace {

namespace json = boost::json;

// A requested part: missing reads as empty, present must be readable.
template <class Cache, class Reader>
bool read_part(const json::object& root, const char* key, Cache& cache, Reader reader) {
  const json::value* value = root.if_contains(key);
  return !value || reader(*value, cache);
}

// Field order, texts without the phone's "u0000" filler, and the number index
// in which the lowest identifier keeps a shared number.
void finish_contacts(contact_page& page) {
  for (auto& [id, contact] : page.contacts) {
    contact.sort_fields();
    for (Mdl::ContactField& field : contact.fields) {
      const int type = field.data.primary_type;
      // Packed values are binary records; the filler belongs to them there.
      if (type != Zrp::VCARD_ADR && type != Zrp::VCARD_ORG) field.data.value = remove_u0000(field.data.value);
      if (type == Zrp::VCARD_TEL) page.phone_index.emplace(Mdl::number_key(field.data.value), id);
    }
  }
}

// The groups that the membership index lists take their members from it
// (contact_book.cpp), so the copies of those members in their rows would be
// kept for nothing: on a big address book every contact is in several groups.
void drop_indexed_member_rows(contact_page& page) {
  for (auto& [id, group] : page.groups) {
    if (page.members.count(id)) std::vector<Mdl::Contact>().swap(group.contacts);
  }
}

}  // namespace

bool read_contact_page(std::u16string reply_text, int flags, contact_page& page) {
  const json::value parsed = parse_contacts_reply(std::move(reply_text));
  const json::object* root = parsed.if_object();
  if (!root) return false;
  if ((flags & ContactService::CONTACTS_BIT) && !read_part(*root, "contacts", page.contacts, read_contacts))
    return false;
  if ((flags & ContactService::GROUP_CONTACTS_BIT) &&
      !read_part(*root, "group_contacts", page.members, read_group_contacts))
    return false;
  if ((flags & ContactService::GROUPS_BIT) && !read_part(*root, "groups", page.groups, read_groups))
    return false;
  if (flags & ContactService::CONTACTS_BIT) finish_contacts(page);
  if (flags & ContactService::GROUP_CONTACTS_BIT) drop_indexed_member_rows(page);
  return true;
}

std::u16string remove_u0000(const std::u16string& text) {
  static constexpr std::u16string_view kFiller = u"u0000";
  if (text.find(kFiller) == std::u16string::npos) return text;
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (std::u16string_view(text).substr(at, kFiller.size()) == kFiller) {
      at += kFiller.size();
      continue;
    }
    out.push_back(text[at++]);
  }
  return out;
}

}  // namespace TeCore::Svc
