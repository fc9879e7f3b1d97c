// Company-and-title and address values: several texts packed into one field
// value as records of a 16-bit byte count followed by the UTF-16 units.

#include <gtest/gtest.h>

#include "tecore/model/contact.h"

namespace {

using namespace TeCore::Zrp;
using TeCore::Mdl::AddressFields;
using TeCore::Mdl::Contact;
using TeCore::Mdl::ContactField;

// A packed value written out by hand: each text preceded by its byte count.
std::u16string packed(std::initializer_list<std::u16string> texts) {
  // Each text becomes one record, so u"Acme" gives the unit 0x0008 and its four letters, while an
  // empty text still gives a lone zero unit.
  std::u16string value;
  for (const auto& text : texts) {
    // The count is in bytes, two to a unit. It has to fit one 16-bit unit, so a text passed here
    // may hold at most 32767 units.
    value.push_back(static_cast<char16_t>(text.size() * 2));
    value += text;
  }
  return value;
}

// Sets the stored value directly instead of going through the Add methods, so a test can hold
// escaped, damaged or empty values and several secondary types at once.
ContactField field_with(int primary, std::u16string value, std::set<int> secondary = {}) {
  ContactField field;
  field.data.primary_type = primary;
  field.data.value = std::move(value);
  field.data.secondary_types = std::move(secondary);
  return field;
}

// Company is stored first but shown last. The ", " appears only when both texts are present, so a
// missing one leaves no stray separator.
TEST(PackedValue, CompanyTitleRoundTripAndShownText) {
  const struct {
    std::u16string company, title, shown;
  } cases[] = {
      {u"Acme", u"CEO", u"CEO, Acme"},
      {u"Acme", u"", u"Acme"},
      {u"", u"CEO", u"CEO"},
      {u"", u"", u""},
      {u"腾飞科技", u"总经理", u"总经理, 腾飞科技"},
      {u"a\\b", u"\\", u"\\, a\\b"},  // backslashes alone are no escape
  };
  for (const auto& c : cases) {
    Contact contact;
    contact.AddComapnyTitle(c.company, c.title);
    // Stops the test here if nothing was added, since fields[0] below would otherwise read past
    // the end.
    ASSERT_EQ(contact.fields.size(), 1u);
    const ContactField& field = contact.fields[0];
    EXPECT_EQ(field.data.primary_type, VCARD_ORG);
    EXPECT_TRUE(field.data.secondary_types.empty());
    // Empty texts keep their records: with both empty the value is two zero units, not an empty
    // string.
    EXPECT_EQ(field.data.value, packed({c.company, c.title}));
    EXPECT_EQ(field.GetContent(), c.shown);
    EXPECT_EQ(contact.GetCompanyTitle(), c.shown);
  }
}

// The shown text is city, street and zip joined by single spaces that stay even around empty
// parts, so a lone "Beijing" ends in two spaces. State and country are stored but not shown.
TEST(PackedValue, AddressRoundTripAndShownText) {
  const struct {
    AddressFields address;
    std::u16string shown;
  } cases[] = {
      {AddressFields(u"1 Main St", u"100000", u"Beijing", u"BJ", u"CN"), u"Beijing 1 Main St 100000"},
      {AddressFields(u"", u"", u"Beijing", u"", u""), u"Beijing  "},
      {AddressFields(u"长安街1号", u"", u"北京", u"北京市", u"中国"), u"北京 长安街1号 "},
  };
  // -1 stands for no address type and must leave secondary_types empty; the other two are each
  // stored as its one element.
  for (int ctype : {-1, int{VCARD_HOME}, int{VCARD_OFFICE}}) {
    for (const auto& c : cases) {
      AddressFields address = c.address;
      address.ctype = ctype;
      Contact contact;
      contact.AddAddress(address);
      ASSERT_EQ(contact.fields.size(), 1u);
      const ContactField& field = contact.fields[0];
      EXPECT_EQ(field.data.primary_type, VCARD_ADR);
      EXPECT_EQ(field.data.secondary_types.size(), ctype < 0 ? 0u : 1u);
      // Seven records in fixed order. The two ahead of the street are written empty, yet they must
      // be there for the later ones to be read at the right place.
      EXPECT_EQ(field.data.value, packed({u"", u"", address.street, address.zip, address.city, address.state,
                                          address.country}));
      EXPECT_EQ(field.GetAddrFields(), address);
      EXPECT_EQ(field.GetContent(), c.shown);
    }
  }
}

// The street is the third record followed by the first and the second, so B, C, A reads as "ABC".
// Of several secondary types the smallest becomes ctype; a std::set keeps them in ascending order
// however the list was written.
TEST(PackedValue, AddressStreetGathersTheLeadingRecordsAndSmallestSecondaryType) {
  const ContactField field =
      field_with(VCARD_ADR, packed({u"B", u"C", u"A", u"zip", u"city", u"state", u"country"}),
                 {VCARD_CELL, VCARD_OFFICE});
  AddressFields expected(u"ABC", u"zip", u"city", u"state", u"country");
  expected.ctype = VCARD_OFFICE;
  EXPECT_EQ(field.GetAddrFields(), expected);
}

TEST(PackedValue, EscapedRecordsFromTheContactsPageAreDecoded) {
  // The contacts page delivers the byte counts (and any other unit) as
  // literal "\u" escapes; upper- and lower-case digits both count.
  const ContactField company = field_with(VCARD_ORG, u"\\u0008Acme\\u0006C\\u00c9O");
  // The count 0006 covers three decoded units, C, É and O. The escape for É counts as one unit,
  // not as the six characters it takes in the stored text.
  EXPECT_EQ(company.GetContent(), u"CÉO, Acme");

  // Two empty leading records, then 4 bytes for "St", 2 for "Z", 8 for "City", none for the state
  // and 4 for "CN".
  const ContactField address =
      field_with(VCARD_ADR, u"\\u0000\\u0000\\u0004St\\u0002Z\\u0008City\\u0000\\u0004CN", {VCARD_HOME});
  AddressFields expected(u"St", u"Z", u"City", u"", u"CN");
  expected.ctype = VCARD_HOME;
  EXPECT_EQ(address.GetAddrFields(), expected);
}

TEST(PackedValue, EscapesAreFoundOnUnitBoundariesOnly) {
  // As bytes, 0x5C41 0x7500 0x3000 hold 5C 00 75 00 at an odd offset: not an escape.
  const std::u16string text = u"\u5C41\u7500\u3000\u3030\u3030\u3030\u3030";
  // In little-endian order the look-alike bytes start at offset 1, inside the first unit. The text
  // must come back whole, and the title after it shows that the record lengths still agree.
  Contact contact;
  contact.AddComapnyTitle(text, u"t");
  std::u16string company, title;
  contact.GetCompanyTitle(company, title);
  EXPECT_EQ(company, text);
  EXPECT_EQ(title, u"t");
}

// The first record is 2 bytes, "A". The g spoils the second escape, which then counts as a zero
// unit and so reads as an empty title record, replacing "old".
TEST(PackedValue, NonHexEscapeBecomesUnitZero) {
  const ContactField field = field_with(VCARD_ORG, u"\\u0002A\\u00g0");
  std::u16string company = u"old", title = u"old";
  field.GetCompanyTitle(company, title);
  EXPECT_EQ(company, u"A");
  EXPECT_EQ(title, u"");
}

// When reading fails, the company keeps what was read up to then and the title takes the whole
// stored value. In "hello" the h is taken as a count of 104 bytes, far more than the 8 that
// follow, so the company stays "old". In the last case the count is 6 but only 4 bytes follow.
TEST(PackedValue, UnreadableValuesFallBackToTheStoredText) {
  const struct {
    std::u16string value;
    std::u16string company, title;  // starting from "old"
  } cases[] = {
      {u"hello", u"old", u"hello"},                     // not packed at all
      {packed({u"Acme"}), u"Acme", packed({u"Acme"})},  // the title record is missing
      {u"\\u0004AB\\u00", u"AB", u"\\u0004AB\\u00"},    // escape cut short at the end
      {std::u16string(1, u'\x0006') + u"ab", u"old", std::u16string(1, u'\x0006') + u"ab"},
  };
  for (const auto& c : cases) {
    const ContactField field = field_with(VCARD_ORG, c.value);
    std::u16string company = u"old", title = u"old";
    field.GetCompanyTitle(company, title);
    EXPECT_EQ(company, c.company);
    EXPECT_EQ(title, c.title);

    // An address does not keep the records read before the failure: the whole stored text becomes
    // the street, and the home type is not reported.
    const AddressFields address = field_with(VCARD_ADR, c.value, {VCARD_HOME}).GetAddrFields();
    EXPECT_EQ(address, AddressFields(c.value, u"", u"", u"", u""));
    EXPECT_EQ(address.ctype, -1);
  }
}

// Unlike an unreadable value, an empty one leaves both outputs as the caller set them.
TEST(PackedValue, EmptyValueIsNotUnpacked) {
  const ContactField field = field_with(VCARD_ORG, u"");
  std::u16string company = u"c", title = u"t";
  field.GetCompanyTitle(company, title);
  EXPECT_EQ(company, u"c");
  EXPECT_EQ(title, u"t");
  EXPECT_EQ(field.GetContent(), u"");
  const AddressFields address = field_with(VCARD_ADR, u"", {VCARD_HOME}).GetAddrFields();
  EXPECT_TRUE(address.IsEmpty());
  // Checked separately because IsEmpty does not look at ctype.
  EXPECT_EQ(address.ctype, -1);
}

// 32767 units make 65534 bytes, the largest even count that 16 bits can hold; 40000 units would
// need 80000.
TEST(PackedValue, OverlongTextIsCutToTheLongestRecord) {
  const std::u16string company(40000, u'x');
  Contact contact;
  contact.AddComapnyTitle(company, u"t");
  std::u16string read_company, read_title;
  contact.GetCompanyTitle(read_company, read_title);
  EXPECT_EQ(read_company, company.substr(0, 32767));
  // The title is found only if the stored count matches the shortened company rather than the
  // original one.
  EXPECT_EQ(read_title, u"t");

  // The cut never leaves half of a surrogate pair behind.
  const std::u16string pair_at_cut = std::u16string(32766, u'x') + u"\U0001F600";
  // The pair takes units 32767 and 32768, so a cut at the limit would keep its first half. The
  // company is cut one unit earlier instead, to 32766.
  Contact emoji;
  emoji.AddComapnyTitle(pair_at_cut, u"t");
  emoji.GetCompanyTitle(read_company, read_title);
  EXPECT_EQ(read_company, std::u16string(32766, u'x'));
  EXPECT_EQ(read_title, u"t");
}

}  // namespace
