/*
 * Checks how a field's kind is stored as a primary vCard type plus a set of secondary types, and
 * read back from them. setVCardType() writes both parts, and getContactFieldType() works the kind
 * out from whatever they hold at that moment. Tests may therefore edit the data directly and ask
 * again.
 */
#include "tecore/model/contact_field.h"

#include <gtest/gtest.h>

namespace {

using namespace TeCore::Zrp;
using TeCore::Mdl::ContactField;

TEST(ContactField, KindsMapToVCardTypesAndBack) {
  const struct {
    ZRPContactFieldType kind;
    int primary;
    std::set<int> secondary;
    ZRPContactFieldType read_back;
  } cases[] = {
      {FIELD_COMPANY, VCARD_ORG, {}, FIELD_COMPANY}, {FIELD_MOBILE, VCARD_TEL, {VCARD_CELL}, FIELD_MOBILE},
      {FIELD_PHONE, VCARD_TEL, {}, FIELD_PHONE},     {FIELD_FAX, VCARD_TEL, {VCARD_FAX}, FIELD_FAX},
      {FIELD_EMAIL, VCARD_EMAIL, {}, FIELD_EMAIL},   {FIELD_ADDRESS, VCARD_ADR, {}, FIELD_ADDRESS},
      {FIELD_NOTE, VCARD_NOTE, {}, FIELD_NOTE},      {FIELD_OTHER, VCARD_NONE, {}, FIELD_OTHER},
  };
  for (const auto& c : cases) {
    ContactField field;
    // Mobile, phone and fax share the telephone primary type; only the secondary set tells them
    // apart, and an empty one means a plain phone.
    field.setVCardType(c.kind);
    EXPECT_EQ(field.data.primary_type, c.primary) << c.kind;
    EXPECT_EQ(field.data.secondary_types, c.secondary) << c.kind;
    EXPECT_EQ(field.getContactFieldType(), c.read_back) << c.kind;
  }
}

TEST(ContactField, CellWinsOverFaxAndSecondaryTypesAccumulate) {
  ContactField field;
  field.addSecondaryVCardType(VCARD_FAX);
  field.setVCardType(FIELD_PHONE);
  EXPECT_EQ(field.getContactFieldType(), FIELD_FAX);
  // Adds the cell type without removing fax, so both are present and the order of the checks
  // decides: cell comes first.
  field.setVCardType(FIELD_MOBILE);
  EXPECT_EQ(field.getContactFieldType(), FIELD_MOBILE);
  EXPECT_EQ(field.data.secondary_types, (std::set<int>{VCARD_FAX, VCARD_CELL}));
  EXPECT_TRUE(field.hasSecondaryType(VCARD_FAX));
  EXPECT_FALSE(field.hasSecondaryType(VCARD_HOME));
  EXPECT_TRUE(field.hasPrimaryType(VCARD_TEL));
}

TEST(ContactField, UnknownPrimaryTypesAreOther) {
  for (int primary : {5, 44, -1, 255}) {
    ContactField field;
    field.data.primary_type = primary;
    // The cell type counts only under a telephone primary type, so it must not turn these into
    // mobiles.
    field.data.secondary_types = {VCARD_CELL};
    EXPECT_EQ(field.getContactFieldType(), FIELD_OTHER) << primary;
  }
}

TEST(ContactField, NewFieldIsEmptyAndPlainValuesShowUnchanged) {
  ContactField field;
  EXPECT_EQ(field.id, 0);
  EXPECT_EQ(field.contact_id, 0);
  EXPECT_EQ(field.data, ZRPContactField{});
  field.setVCardType(FIELD_EMAIL);
  field.data.value = u"a\\u0041@b.c";  // escapes are decoded only in packed values
  EXPECT_EQ(field.GetContent(), u"a\\u0041@b.c");
}

}  // namespace
