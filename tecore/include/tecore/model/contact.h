#pragma once
// An address-book entry and the logic both sides share: its shown name, its
// leading field, and the packing of company-and-title and address fields.

#include <string>
#include <vector>

#include "tecore/model/address_fields.h"
#include "tecore/model/contact_field.h"
#include "tecore/zrp/contact_types.h"

namespace TeCore::Mdl {

class Contact {
 public:
  int id = 0;                   // the service's contact identifier; 0 = not yet stored
  std::u16string first_name;    // given name
  std::u16string last_name;     // family name
  std::u16string display_name;  // as the contacts page gave it, or as the core computed it
  std::u16string pinyin;        // space-separated syllables; sort key and search text
  std::vector<ContactField> fields;

  Contact() = default;
  // Copies the identifier and the four texts; the fields only when
  // `with_fields` is true (lists that show names only skip the field copies).
  Contact(const Contact& other, bool with_fields = true);
  Contact(Contact&&) noexcept = default;
  Contact& operator=(const Contact&) = default;
  Contact& operator=(Contact&&) noexcept = default;
  // A contact from a pushed record: display name = family name and given name
  // as getDisplayName puts them, no pinyin, every field in order with this contact as owner.
  explicit Contact(const Zrp::ZRPContact& pushed);

  // Family name followed by given name when either is set, written together
  // when either side of the join is CJK ("张三") and with a space between
  // Latin parts ("Silva João"); else the company-and-title text; else
  // `fallback` (null: empty).
  std::u16string getDisplayName(const char16_t* fallback = nullptr) const;
  // The first mobile field, else the first field, else a new empty field.
  ContactField getTopField() const;
  // The id of the first telephone field whose number key equals that of
  // `number`; 0 when none does.
  unsigned getFieldId(const std::u16string& number) const;
  // Orders the fields by kind: company, mobile, phone, fax, e-mail, address,
  // note, other. Fields of one kind keep their order.
  void sort_fields();

  // The first company field unpacked; with none both texts stay as they were.
  void GetCompanyTitle(std::u16string& company, std::u16string& title) const;
  // The shown text of the first company field; empty when there is none.
  std::u16string GetCompanyTitle() const;
  // Appends the unpacked address of every address field, in field order.
  void GetAddrFields(std::vector<AddressFields>& out) const;

  // Appends a company field holding the packed pair (empty texts included).
  void AddComapnyTitle(const std::u16string& company, const std::u16string& title);
  // Appends an address field; a ctype of 0 or more becomes its secondary type.
  void AddAddress(const AddressFields& address);
  // Appends a field of `kind` holding `content`; empty content adds nothing.
  void AddField(const std::u16string& content, Zrp::ZRPContactFieldType kind);

  bool operator==(const Contact&) const = default;

 private:
  static bool field_comp(const ContactField& a, const ContactField& b);
};

}  // namespace TeCore::Mdl
