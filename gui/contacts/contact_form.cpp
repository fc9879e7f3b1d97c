/*
 * Carries a contact into the editor's page elements and back. Filling creates or deletes rows
 * until each group matches the contact, and reading walks the same rows into a fresh contact that
 * knows nothing of the stored one. Merging therefore pairs edited fields with stored ones by kind
 * and order, and a last step repacks escaped records before a write. No state is kept here:
 * between filling and reading, everything lives in the controls' text and the rows' "ctype"
 * attributes.
 */
#include "contacts/contact_form.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/control_text.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "tecore/util/utf.h"

namespace TeGui::contact_form {

using engine::dom::Element;
using TeCore::Mdl::AddressFields;
using TeCore::Mdl::Contact;
using TeCore::Mdl::ContactField;
namespace zrp = TeCore::Zrp;

namespace {

constexpr char kRow[] = ".field-row";
constexpr char kTextInput[] = "input[type=text]";

Element first(const Element& scope, const std::string& selector) {
  return engine::css::select_first(scope, selector);
}

// The select of a row: value 0 plain, 1 home, 2 office, mirrored by "ctype".
void set_kind(const Element& row, int ctype) {
  Element select = first(row, "select.field-select");
  if (!select) return;
  // Any kind but home and office, -1 included, gives 0 and loses the attribute, which kind_of
  // later reads back as -1.
  const std::int64_t value = ctype == zrp::VCARD_HOME ? 1 : ctype == zrp::VCARD_OFFICE ? 2 : 0;
  engine::controls::set_value(select, value);
  if (value == 0)
    select.remove_attribute("ctype");
  else
    select.set_attribute("ctype", std::to_string(ctype));
}

// Takes the attribute and not the select's value, because the attribute holds the VCARD number
// itself. A missing select, a missing attribute and text that is no number all come back as -1,
// the plain kind.
int kind_of(const Element& row) {
  Element select = first(row, "select.field-select");
  const std::string ctype = select ? select.attribute("ctype") : std::string();
  if (ctype.empty()) return -1;
  try {
    return std::stoi(ctype);
  } catch (const std::exception&) {
    return -1;
  }
}

// Home is tested first, so a field marked both home and office is shown as home.
int secondary_kind(const ContactField& field) {
  if (field.hasSecondaryType(zrp::VCARD_HOME)) return zrp::VCARD_HOME;
  if (field.hasSecondaryType(zrp::VCARD_OFFICE)) return zrp::VCARD_OFFICE;
  return -1;
}

// Empties every text input of the row, so one call serves both the one-value rows and the five
// inputs of an address.
void clear_row(const Element& row) {
  set_kind(row, -1);
  for (const Element& input : engine::css::select_all(row, kTextInput)) set_control_text(input, u"");
}

// Relies on the add control being the group's last child. The result is a separate list of
// handles, so callers may remove elements while they walk it.
std::vector<Element> rows_of(const Element& group) {
  std::vector<Element> rows = group.children();
  if (!rows.empty()) rows.pop_back();  // the add control
  return rows;
}

// The k-th row of the group, made when missing.
Element row_at(const Element& group, std::size_t k) {
  // The fill loops raise k by one per call, so at most one row is missing and a single add_row is
  // enough.
  std::vector<Element> rows = rows_of(group);
  return k < rows.size() ? rows[k] : add_row(group);
}

// Deletes the rows past `used`; a group keeps one row, emptied.
void trim_rows(const Element& group, std::size_t used) {
  std::vector<Element> rows = rows_of(group);
  if (used == 0 && !rows.empty()) {
    clear_row(rows.front());
    used = 1;
  }
  // Goes from the end: with 4 rows and 2 used, rows[3] and then rows[2] are removed. The one row
  // kept when nothing is used is what add_row clones later.
  for (std::size_t k = rows.size(); k > used; --k) Element(rows[k - 1]).remove();
}

// k counts only the fields of this kind, so it is both the next row's index and, at the end, the
// number of rows to keep. Rows follow the order of contact.fields, which merge depends on when it
// pairs them again.
void fill_values(const Element& group, const Contact& contact, zrp::ZRPContactFieldType kind) {
  std::size_t k = 0;
  for (const ContactField& field : contact.fields) {
    if (field.getContactFieldType() != kind) continue;
    Element row = row_at(group, k++);
    set_control_text(first(row, kTextInput), field.data.value);
    set_kind(row, secondary_kind(field));
  }
  trim_rows(group, k);
}

void fill_addresses(const Element& group, const Contact& contact) {
  std::vector<AddressFields> addresses;
  contact.GetAddrFields(addresses);
  std::size_t k = 0;
  for (const AddressFields& address : addresses) {
    Element row = row_at(group, k++);
    const std::pair<const char*, const std::u16string*> parts[] = {{"street", &address.street},
                                                                   {"city", &address.city},
                                                                   {"zip", &address.zip},
                                                                   {"state", &address.state},
                                                                   {"country", &address.country}};
    for (const auto& [name, value] : parts)
      set_control_text(first(row, std::string("input[name=") + name + "]"), *value);
    set_kind(row, address.ctype);
  }
  trim_rows(group, k);
}

void read_values(const Element& group, zrp::ZRPContactFieldType kind, Contact& contact) {
  for (const Element& row : rows_of(group)) {
    const std::u16string value = control_text(first(row, kTextInput));
    if (value.empty()) continue;
    ContactField field;
    field.setVCardType(kind);
    const int ctype = kind_of(row);
    // A plain row (-1) adds no secondary type at all.
    if (ctype >= 0) field.addSecondaryVCardType(static_cast<zrp::VCARD_SECONDARY_TYPE>(ctype));
    field.data.value = value;
    contact.fields.push_back(std::move(field));
  }
}

void read_addresses(const Element& group, Contact& contact) {
  for (const Element& row : rows_of(group)) {
    AddressFields address;
    address.street = control_text(first(row, "input[name=street]"));
    address.city = control_text(first(row, "input[name=city]"));
    address.zip = control_text(first(row, "input[name=zip]"));
    address.state = control_text(first(row, "input[name=state]"));
    address.country = control_text(first(row, "input[name=country]"));
    if (address.IsEmpty()) continue;
    // Set only after the emptiness test, so choosing home or office alone does not make a row
    // count as an address.
    address.ctype = kind_of(row);
    contact.AddAddress(address);
  }
}

bool is_white(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }

// A kept field takes the edited value and kind; secondary types the form
// does not show (cell, fax) stay.
ContactField merged_field(ContactField kept, const ContactField& edited) {
  kept.data.value = edited.data.value;
  // Both shown types go before the edited one is added, or a change from home to office would
  // leave both. A field with cell and home becomes cell and office, or just cell when the row is
  // set to plain.
  kept.data.secondary_types.erase(zrp::VCARD_HOME);
  kept.data.secondary_types.erase(zrp::VCARD_OFFICE);
  kept.data.secondary_types.insert(edited.data.secondary_types.begin(), edited.data.secondary_types.end());
  return kept;
}

// Must agree with what read collects: merge takes a shown kind that is absent from the edited
// contact as removed by the user, so a kind listed here but never read would be lost on each save.
bool shown_kind(zrp::ZRPContactFieldType kind) {
  switch (kind) {
    case zrp::FIELD_COMPANY:
    case zrp::FIELD_MOBILE:
    case zrp::FIELD_PHONE:
    case zrp::FIELD_EMAIL:
    case zrp::FIELD_ADDRESS:
    case zrp::FIELD_NOTE:
      return true;
    default:
      return false;
  }
}

}  // namespace

Contact for_writing(Contact contact) {
  for (ContactField& field : contact.fields) {
    // Looks for a literal backslash followed by u; values without it pass through unchanged.
    if (field.data.value.find(u"\\u") == std::u16string::npos) continue;
    Contact packed;
    const zrp::ZRPContactFieldType kind = field.getContactFieldType();
    if (kind == zrp::FIELD_COMPANY) {
      std::u16string company, title;
      field.GetCompanyTitle(company, title);
      packed.AddComapnyTitle(company, title);
    } else if (kind == zrp::FIELD_ADDRESS) {
      AddressFields address = field.GetAddrFields();
      // Only the packed text is copied back below, so the address's home or office mark stays
      // where it is, in the field's own secondary types.
      address.ctype = -1;
      packed.AddAddress(address);
    } else {
      continue;
    }
    field.data.value = packed.fields.front().data.value;
  }
  return contact;
}

Element add_row(const Element& group) {
  Element model = first(group, std::string(":root > ") + kRow);
  // Without a row to copy there is nothing to add, and the caller gets an empty element.
  if (!model || group.child_count() == 0) return {};
  Element row = model.clone();
  // The last child is the add control, so with two rows and three children the copy goes in at
  // index 2, just before it.
  Element(group).insert(row, group.child_count() - 1);
  // The copy's controls are bound before it is cleared.
  if (auto* view = engine::page::page_of(group)) {
    view->update();
    view->scroll_into_view(row);
  }
  clear_row(row);
  return row;
}

void remove_row(const Element& row) {
  // Two children are one row and the add control. That last row is emptied instead of removed,
  // because add_row needs it as its model.
  if (row.parent().child_count() > 2)
    Element(row).remove();
  else
    clear_row(row);
}

// Several notes become one text, and read gives back a single note field. With stored notes "a"
// and "b", merge puts the whole edited text in the first and drops the second, so nothing is
// doubled.
std::u16string join_notes(const Contact& contact) {
  std::u16string notes;
  for (const ContactField& field : contact.fields) {
    if (field.getContactFieldType() != zrp::FIELD_NOTE) continue;
    if (!notes.empty()) notes += u'\n';
    notes += field.data.value;
  }
  return notes;
}

std::u16string trim(const std::u16string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_white(text[begin])) ++begin;
  while (end > begin && is_white(text[end - 1])) --end;
  // For text that is all blanks begin reaches the end, and substr gives an empty string.
  return text.substr(begin, end - begin);
}

void fill(const Element& form, const Contact& contact) {
  set_control_text(first(form, "#f-lastname"), contact.last_name);
  set_control_text(first(form, "#f-firstname"), contact.first_name);
  std::u16string company, title;
  contact.GetCompanyTitle(company, title);
  set_control_text(first(form, "#f-company"), company);
  set_control_text(first(form, "#f-title"), title);
  for (const row_group& group : kValueGroups)
    if (Element element = first(form, std::string("#") + group.id)) fill_values(element, contact, group.kind);
  if (Element addresses = first(form, std::string("#") + kAddressGroup)) fill_addresses(addresses, contact);
  set_control_text(first(form, "#f-note plaintext"), join_notes(contact));
}

Contact read(const Element& form) {
  Contact contact;
  contact.last_name = control_text(first(form, "#f-lastname"));
  contact.first_name = control_text(first(form, "#f-firstname"));
  const std::u16string company = control_text(first(form, "#f-company"));
  const std::u16string title = control_text(first(form, "#f-title"));
  // With both inputs empty no company field is made, which merge then reads as the stored first
  // company being removed.
  if (!company.empty() || !title.empty()) contact.AddComapnyTitle(company, title);
  for (const row_group& group : kValueGroups)
    if (Element element = first(form, std::string("#") + group.id)) read_values(element, group.kind, contact);
  if (Element addresses = first(form, std::string("#") + kAddressGroup)) read_addresses(addresses, contact);
  contact.AddField(trim(control_text(first(form, "#f-note plaintext"))), zrp::FIELD_NOTE);
  return contact;
}

Contact merge(const Contact& stored, const Contact& edited) {
  // The loops below append each field themselves, so merged has to start with none.
  Contact merged(stored, false);
  merged.first_name = edited.first_name;
  merged.last_name = edited.last_name;
  // One queue per kind, in form order. Each stored field of a shown kind uses up the front entry,
  // and what is left over is new.
  std::map<int, std::deque<ContactField>> fresh;
  for (const ContactField& field : edited.fields) fresh[field.getContactFieldType()].push_back(field);
  bool company_seen = false;
  for (const ContactField& field : stored.fields) {
    const zrp::ZRPContactFieldType kind = field.getContactFieldType();
    // Only the first company field is in the form.
    const bool in_form = shown_kind(kind) && !(kind == zrp::FIELD_COMPANY && company_seen);
    // Updated after in_form is worked out, so the first company field still counts as shown and
    // later ones are copied untouched.
    company_seen = company_seen || kind == zrp::FIELD_COMPANY;
    if (!in_form) {
      merged.fields.push_back(field);
      continue;
    }
    std::deque<ContactField>& queue = fresh[kind];
    if (queue.empty()) continue;  // the user removed it
    merged.fields.push_back(merged_field(field, queue.front()));
    queue.pop_front();
  }
  // Walks the edited fields, not the map, to append new ones in form order. With one mobile stored
  // and three edited, one was paired above; the three turns here append the other two and then
  // find the queue empty.
  for (const ContactField& field : edited.fields) {
    std::deque<ContactField>& queue = fresh[field.getContactFieldType()];
    if (queue.empty()) continue;
    merged.fields.push_back(queue.front());
    queue.pop_front();
  }
  // Fields taken straight from the form were never given an owner, so all of them get the stored
  // contact's id.
  for (ContactField& field : merged.fields) field.contact_id = stored.id;
  return merged;
}

}  // namespace TeGui::contact_form
