#include "services/contact_page.h"

#include <utility>
#include <vector>

#include "tecore/model/number_key.h"
#include "tecore/services/contact_service.h"
#include "tecore/zrp/contact_types.h"

namespace TeCore::Svc {
namespace {

// Field order, texts without the phone's "u0000" filler, and the number index
// in which the lowest identifier keeps a shared number.
void finish_contacts(contact_page& page) {
  for (auto& [id, contact] : page.contacts) {
    contact.sort_fields();
    for (Mdl::ContactField& field : contact.fields) {
      const int type = field.data.primary_type;
      // Packed values are binary records; the filler belongs to them there.
      if (type != Zrp::VCARD_ADR && type != Zrp::VCARD_ORG &&
          field.data.value.find(u"u0000") != std::u16string::npos)
        field.data.value = remove_u0000(field.data.value);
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

bool read_contact_page(std::string_view utf16le_body, int flags, contact_page& page) {
  if (!read_contact_parts(utf16le_body, flags, page)) return false;
  if (flags & ContactService::CONTACTS_BIT) finish_contacts(page);
  if (flags & ContactService::GROUP_CONTACTS_BIT) drop_indexed_member_rows(page);
  return true;
}

bool read_contact_page(std::u16string_view reply_text, int flags, contact_page& page) {
  return read_contact_page(std::string_view(reinterpret_cast<const char*>(reply_text.data()),
                                            reply_text.size() * sizeof(char16_t)),
                           flags, page);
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
