/*
 * Builds contacts from pushed records or piece by piece, and answers questions about them by
 * scanning the field list in order. A field's kind is not stored but worked out from its vCard
 * types, so lookups by kind go through getContactFieldType. Company and address texts are packed
 * into one value when added and unpacked by the field when read. Where several fields match, the
 * first wins, except for addresses, which are all collected.
 */
#include "tecore/model/contact.h"

#include <algorithm>

#include "model/packed_value.h"
#include "tecore/model/number_key.h"

namespace TeCore::Mdl {

using namespace TeCore::Zrp;

namespace {

// Han, kana, Hangul and the full-width forms (and, as surrogates, the rarer
// ideographs): scripts whose family and given names are written together.
bool joins_without_space(char16_t unit) { return unit >= 0x2E80; }

// Family name, then given name: "张三", "Silva João".
std::u16string composed_name(const std::u16string& last, const std::u16string& first) {
  // Only the two units that would meet decide, and one of them is enough: "Silva" and "三" are
  // joined without a space.
  if (last.empty() || first.empty() || joins_without_space(last.back()) || joins_without_space(first.front()))
    return last + first;
  return last + u' ' + first;
}

}  // namespace

Contact::Contact(const Contact& other, bool with_fields)
    : id(other.id),
      first_name(other.first_name),
      last_name(other.last_name),
      display_name(other.display_name),
      pinyin(other.pinyin) {
  // Without the fields, number, company and address lookups on the copy find nothing.
  if (with_fields) fields = other.fields;
}

Contact::Contact(const ZRPContact& pushed)
    : id(pushed.id), first_name(pushed.first_name), last_name(pushed.last_name) {
  // A snapshot of the name at this moment; getDisplayName composes it afresh and does not read
  // this member.
  display_name = composed_name(last_name, first_name);
  fields.reserve(pushed.fields.size());
  for (const auto& field : pushed.fields) fields.emplace_back(id, field);
}

std::u16string Contact::getDisplayName(const char16_t* fallback) const {
  if (!last_name.empty() || !first_name.empty()) return composed_name(last_name, first_name);
  std::u16string company = GetCompanyTitle();
  if (!company.empty()) return company;
  return fallback ? std::u16string(fallback) : std::u16string();
}

ContactField Contact::getTopField() const {
  for (const auto& field : fields) {
    if (field.getContactFieldType() == FIELD_MOBILE) return field;
  }
  // With no mobile the first field of whatever kind is returned, and a default one when the list
  // is empty.
  return fields.empty() ? ContactField() : fields.front();
}

unsigned Contact::getFieldId(const std::u16string& number) const {
  // Keys keep just the end of a number, so two spellings that differ only in a leading part before
  // the key still match.
  const std::u16string key = number_key(number);
  for (const auto& field : fields) {
    if (field.data.primary_type == VCARD_TEL && number_key(field.data.value) == key) {
      return static_cast<unsigned>(field.id);
    }
  }
  // 0 stands for "no such number", so callers cannot tell it from a field whose own id is 0.
  return 0;
}

bool Contact::field_comp(const ContactField& a, const ContactField& b) {
  return a.getContactFieldType() < b.getContactFieldType();
}

// Kinds are ordered by their enumeration values; the stable sort keeps fields of one kind in their
// earlier order, so the first mobile stays the first.
void Contact::sort_fields() { std::stable_sort(fields.begin(), fields.end(), field_comp); }

// Both texts stay as the caller passed them when there is no company field.
void Contact::GetCompanyTitle(std::u16string& company, std::u16string& title) const {
  for (const auto& field : fields) {
    if (field.getContactFieldType() != FIELD_COMPANY) continue;
    field.GetCompanyTitle(company, title);
    return;
  }
}

std::u16string Contact::GetCompanyTitle() const {
  for (const auto& field : fields) {
    if (field.getContactFieldType() == FIELD_COMPANY) return field.GetContent();
  }
  return {};
}

void Contact::GetAddrFields(std::vector<AddressFields>& out) const {
  for (const auto& field : fields) {
    if (field.getContactFieldType() == FIELD_ADDRESS) out.push_back(field.GetAddrFields());
  }
}

void Contact::AddComapnyTitle(const std::u16string& company, const std::u16string& title) {
  ContactField field;
  field.data.primary_type = VCARD_ORG;
  field.data.value = detail::pack_texts({company, title});
  fields.push_back(std::move(field));
}

void Contact::AddAddress(const AddressFields& address) {
  ContactField field;
  field.data.primary_type = VCARD_ADR;
  // The order must match what GetAddrFields reads: two leading records, left empty here, then
  // street, zip, city, state and country.
  field.data.value = detail::pack_texts(
      {u"", u"", address.street, address.zip, address.city, address.state, address.country});
  if (address.ctype >= 0) field.data.secondary_types.insert(address.ctype);
  fields.push_back(std::move(field));
}

void Contact::AddField(const std::u16string& content, ZRPContactFieldType kind) {
  if (content.empty()) return;
  ContactField field;
  field.setVCardType(kind);
  field.data.value = content;
  fields.push_back(std::move(field));
}

}  // namespace TeCore::Mdl
