#pragma once
// The contacts manager's form "#contact-form" and the contact it shows:
// filling it from a contact, reading a contact back, adding and removing
// the rows of a field group, and merging what the form shows into the
// stored contact, so that a save keeps what the form has no place for.

#include <string>

#include "engine/dom/element.h"
#include "tecore/model/contact.h"

namespace TeGui::contact_form {

// The groups of one-value rows and the field kind each holds, in form order.
struct row_group {
  const char* id;
  TeCore::Zrp::ZRPContactFieldType kind;
};
inline constexpr row_group kValueGroups[] = {
    {"f-mobile", TeCore::Zrp::FIELD_MOBILE},
    {"f-tel", TeCore::Zrp::FIELD_PHONE},
    {"f-email", TeCore::Zrp::FIELD_EMAIL},
};
inline constexpr char kAddressGroup[] = "f-addr";

// Shows `contact` in the form: one row per field of each group (a group
// without fields keeps one empty row), the notes one per line.
void fill(const engine::dom::Element& form, const TeCore::Mdl::Contact& contact);
// The contact the form holds (id 0): rows without text add nothing; the
// note is trimmed.
TeCore::Mdl::Contact read(const engine::dom::Element& form);
// `stored` with the names and the fields of the kinds the form shows taken
// from `edited`; a field the form kept keeps its tag, text and other
// secondary types. Fax, other and all but the first company field stay.
TeCore::Mdl::Contact merge(const TeCore::Mdl::Contact& stored, const TeCore::Mdl::Contact& edited);

// The contact as the service takes it: company and address values read
// from the contacts page (their records escaped as text) packed again.
TeCore::Mdl::Contact for_writing(TeCore::Mdl::Contact contact);

// A new empty row copied from the group's first, before its add control.
engine::dom::Element add_row(const engine::dom::Element& group);
// Deletes the row, or empties it when it is the group's only one.
void remove_row(const engine::dom::Element& row);

// The note fields one per line, and the form's note text trimmed.
std::u16string join_notes(const TeCore::Mdl::Contact& contact);
std::u16string trim(const std::u16string& text);

}  // namespace TeGui::contact_form
