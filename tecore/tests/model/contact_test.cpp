/*
 * Covers what a contact derives from its name texts and its list of fields: the name to show, the
 * company line, the top field and the field behind a number. List order matters, since the first
 * company field or first mobile wins, and sort_fields() changes that order. A contact built from a
 * pushed record takes over its fields and works out its display name at once.
 */
#include "tecore/model/contact.h"

#include <gtest/gtest.h>

namespace {

using namespace TeCore::Zrp;
using TeCore::Mdl::AddressFields;
using TeCore::Mdl::Contact;
using TeCore::Mdl::ContactField;

// Sets an id by hand so that a test can tell which field was picked; fields made through
// AddField() all have id 0.
ContactField tel(int id, std::u16string number, std::set<int> secondary = {}) {
  ContactField field;
  field.id = id;
  field.data.primary_type = VCARD_TEL;
  field.data.value = std::move(number);
  field.data.secondary_types = std::move(secondary);
  return field;
}

TEST(Contact, DisplayName) {
  const struct {
    std::u16string last, first, company, title;
    // May be null, in which case a contact with nothing to show gives an empty name.
    const char16_t* fallback;
    std::u16string shown;
  } cases[] = {
      // Latin parts are separated, CJK ones written together, also where
      // one side is CJK.
      {u"张", u"三", u"", u"", u"x", u"张三"},
      {u"Smith", u"John", u"Acme", u"CEO", u"x", u"Smith John"},
      {u"Silva", u"João", u"", u"", u"x", u"Silva João"},
      {u"O'Brien", u"Sean", u"", u"", u"x", u"O'Brien Sean"},
      {u"张", u"Anna", u"", u"", u"x", u"张Anna"},
      {u"Brown", u"约翰", u"", u"", u"x", u"Brown约翰"},
      {u"김", u"철수", u"", u"", u"x", u"김철수"},
      {u"", u"John", u"Acme", u"", u"x", u"John"},
      {u"Smith", u"", u"", u"", u"x", u"Smith"},
      {u"", u"", u"Acme", u"", u"x", u"Acme"},
      {u"", u"", u"Acme", u"CEO", u"x", u"CEO, Acme"},
      {u"", u"", u"", u"CEO", u"x", u"CEO"},
      {u"", u"", u"", u"", u"未命名", u"未命名"},
      {u"", u"", u"", u"", nullptr, u""},
  };
  for (const auto& c : cases) {
    Contact contact;
    contact.last_name = c.last;
    contact.first_name = c.first;
    // Present in every case to show that a phone number is never used as the name, not even when
    // only the fallback is left.
    contact.AddField(u"13812345678", FIELD_MOBILE);
    // Skipped when both texts are empty, so those rows test a contact with no company field at
    // all.
    if (!c.company.empty() || !c.title.empty()) contact.AddComapnyTitle(c.company, c.title);
    // Names win over the company line, and that wins over the fallback: Smith John stays "Smith
    // John" despite Acme and CEO, which appear as "CEO, Acme" only when both names are empty.
    EXPECT_EQ(contact.getDisplayName(c.fallback), c.shown);
  }
}

TEST(Contact, CompanyTitleUsesTheFirstCompanyFieldOnly) {
  Contact contact;
  // Filled beforehand to show that the call leaves its outputs untouched when there is no company
  // field, so callers must set their own defaults.
  std::u16string company = u"keep", title = u"keep";
  contact.GetCompanyTitle(company, title);
  EXPECT_EQ(company, u"keep");
  EXPECT_EQ(title, u"keep");
  EXPECT_EQ(contact.GetCompanyTitle(), u"");

  // Puts another kind in front, so the company field has to be found by kind and not by position.
  contact.AddField(u"n", FIELD_NOTE);
  contact.AddComapnyTitle(u"First", u"T1");
  contact.AddComapnyTitle(u"Second", u"T2");
  contact.GetCompanyTitle(company, title);
  EXPECT_EQ(company, u"First");
  EXPECT_EQ(title, u"T1");
  EXPECT_EQ(contact.GetCompanyTitle(), u"T1, First");
}

TEST(Contact, AddressesAreAppendedInFieldOrder) {
  Contact contact;
  AddressFields home(u"h st", u"1", u"h city", u"", u"");
  home.ctype = VCARD_HOME;
  const AddressFields other(u"o st", u"2", u"o city", u"", u"");
  contact.AddAddress(home);
  contact.AddField(u"x@y.z", FIELD_EMAIL);
  contact.AddAddress(other);
  // Starts with one element to show that the call appends and does not clear the vector. The email
  // between the two addresses is passed over.
  std::vector<AddressFields> out{AddressFields()};
  contact.GetAddrFields(out);
  EXPECT_EQ(out, (std::vector<AddressFields>{AddressFields(), home, other}));
}

TEST(Contact, AddFieldSkipsEmptyContent) {
  Contact contact;
  contact.AddField(u"", FIELD_MOBILE);
  EXPECT_TRUE(contact.fields.empty());
  contact.AddField(u"555", FIELD_FAX);
  ASSERT_EQ(contact.fields.size(), 1u);
  EXPECT_EQ(contact.fields[0].getContactFieldType(), FIELD_FAX);
  EXPECT_EQ(contact.fields[0].data.value, u"555");
  EXPECT_EQ(contact.fields[0].id, 0);
  EXPECT_EQ(contact.fields[0].contact_id, 0);
}

TEST(Contact, TopFieldPrefersTheFirstMobile) {
  Contact contact;
  EXPECT_EQ(contact.getTopField(), ContactField());
  // The plain phone stands first, yet the first mobile, id 2, is chosen.
  contact.fields = {tel(1, u"phone"), tel(2, u"mobile", {VCARD_CELL}), tel(3, u"mobile2", {VCARD_CELL})};
  EXPECT_EQ(contact.getTopField().id, 2);
  // Without a mobile the choice falls to the field with id 4, ahead of the fax.
  contact.fields = {tel(4, u"phone"), tel(5, u"fax", {VCARD_FAX})};
  EXPECT_EQ(contact.getTopField().id, 4);
}

TEST(Contact, FieldIdMatchesByNumberKey) {
  Contact contact;
  ContactField email;
  email.id = 9;
  email.data.primary_type = VCARD_EMAIL;
  email.data.value = u"13812345678";
  // The email holds the same digits as a phone and comes first, so returning 9 would mean that
  // non-telephone fields were searched.
  contact.fields = {email, tel(1, u"10086"), tel(2, u"13812345678"), tel(3, u"+8613900000000")};
  const struct {
    std::u16string number;
    unsigned id;
  } cases[] = {
      {u"+8613812345678", 2}, {u"13812345678", 2}, {u"8613900000000", 3}, {u"13900000000", 3},
      {u"10086", 1},          {u"110086", 0},      {u"0086", 0},          {u"", 0},
  };
  // The +86 or 86 prefix is ignored on either side, but this is not a suffix match: neither 110086
  // nor 0086 finds 10086. A result of 0 means no match. The trace prints the length because a
  // char16_t string cannot be streamed.
  for (const auto& c : cases) EXPECT_EQ(contact.getFieldId(c.number), c.id) << c.number.size();

  Contact no_phones;
  no_phones.fields = {email};
  EXPECT_EQ(no_phones.getFieldId(u"13812345678"), 0u);
}

TEST(Contact, SortFieldsByKind) {
  Contact contact;
  contact.AddField(u"other", FIELD_OTHER);
  contact.AddField(u"note", FIELD_NOTE);
  contact.AddField(u"fax", FIELD_FAX);
  contact.AddField(u"mobile1", FIELD_MOBILE);
  contact.AddField(u"mail", FIELD_EMAIL);
  contact.AddComapnyTitle(u"c", u"t");
  contact.AddField(u"mobile2", FIELD_MOBILE);
  contact.AddField(u"phone", FIELD_PHONE);
  // Fields of one kind keep their relative order, so mobile1 stays ahead of mobile2 and remains
  // the top field.
  contact.sort_fields();
  std::vector<std::u16string> shown;
  for (const auto& field : contact.fields) shown.push_back(field.GetContent());
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"t, c", u"mobile1", u"mobile2", u"phone", u"fax", u"mail",
                                                u"note", u"other"}));
}

TEST(Contact, CopyWithoutFieldsKeepsIdentifierAndTexts) {
  Contact contact;
  contact.id = 7;
  contact.first_name = u"三";
  contact.last_name = u"张";
  contact.display_name = u"张三";
  contact.pinyin = u"zhang san";
  contact.AddField(u"1", FIELD_MOBILE);

  // Passing false leaves out the fields alone; the id and all the texts are still copied.
  const Contact names_only(contact, false);
  Contact expected = contact;
  expected.fields.clear();
  EXPECT_EQ(names_only, expected);
  EXPECT_EQ(Contact(contact), contact);
  Contact assigned;
  assigned = contact;
  EXPECT_EQ(assigned, contact);
}

TEST(Contact, FromPushedRecord) {
  ZRPContact pushed;
  pushed.id = 42;
  pushed.first_name = u"三";
  pushed.last_name = u"张";
  pushed.extra_text = u"ignored";
  ZRPContactField field;
  field.tag = 3;
  field.value = u"13812345678";
  field.primary_type = VCARD_TEL;
  field.secondary_types = {VCARD_CELL};
  // The second, empty field is taken over as well, unlike in AddField(), which drops empty
  // content.
  pushed.fields = {field, ZRPContactField{}};

  const Contact contact(pushed);
  EXPECT_EQ(contact.id, 42);
  EXPECT_EQ(contact.first_name, u"三");
  EXPECT_EQ(contact.last_name, u"张");
  EXPECT_EQ(contact.display_name, u"张三");
  EXPECT_EQ(contact.pinyin, u"");
  ASSERT_EQ(contact.fields.size(), 2u);
  EXPECT_EQ(contact.fields[0], ContactField(42, field));
  // The pushed tag 3 does not become the field's id, which stays 0; only contact_id is filled,
  // from the record's 42.
  EXPECT_EQ(contact.fields[0].id, 0);
  EXPECT_EQ(contact.fields[1].contact_id, 42);

  EXPECT_EQ(Contact(ZRPContact{}).display_name, u"");
  pushed.first_name = u"Sean";
  pushed.last_name = u"O'Brien";
  EXPECT_EQ(Contact(pushed).display_name, u"O'Brien Sean");
}

}  // namespace
