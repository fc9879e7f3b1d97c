/*
 * Pins down the model's plain records: their starting values, the address argument order, the key
 * taken from a phone number, and what a User keeps when copied. Callers rely on these details
 * without any error to warn them when one changes. Each test builds its own records and shares
 * nothing with the others.
 */
#include <gtest/gtest.h>

#include "tecore/model/address_fields.h"
#include "tecore/model/message.h"
#include "tecore/model/message_thread.h"
#include "tecore/model/number_key.h"
#include "tecore/model/user.h"

namespace {

using namespace TeCore::Mdl;

TEST(Records, NewRecordsStartAsTheServicesExpect) {
  const Message message;
  EXPECT_EQ(message.status, 4);  // being sent
  EXPECT_EQ(message.id, 0);
  EXPECT_EQ(message.reserved, 0);
  EXPECT_EQ(message.notice_value, 0);
  EXPECT_FALSE(message.read);
  EXPECT_EQ(MessageThread().last_message, message);
  EXPECT_EQ(AddressFields().ctype, -1);
  EXPECT_EQ(AddressFields(u"s", u"z", u"c", u"st", u"co").ctype, -1);
}

TEST(Records, AddressFieldsTakeStreetZipCityInThatOrder) {
  AddressFields address(u"street", u"zip", u"city", u"state", u"country");
  EXPECT_EQ(address.street, u"street");
  EXPECT_EQ(address.zip, u"zip");
  EXPECT_EQ(address.city, u"city");
  EXPECT_EQ(address.state, u"state");
  EXPECT_EQ(address.country, u"country");
  EXPECT_FALSE(address.IsEmpty());
  AddressFields typed_only;
  typed_only.ctype = 1;
  // A type alone does not make an address count as filled in.
  EXPECT_TRUE(typed_only.IsEmpty());
}

// Units are counted as they stand, with no punctuation removed, so "+86 138-1234-5678" gives
// "8-1234-5678". Shorter numbers are returned whole.
TEST(Records, NumberKeyIsTheLastElevenUnits) {
  const struct {
    std::u16string number, key;
  } cases[] = {
      {u"", u""},
      {u"10086", u"10086"},
      {u"1381234567", u"1381234567"},
      {u"13812345678", u"13812345678"},
      {u"813812345678", u"13812345678"},
      {u"+8613812345678", u"13812345678"},
      {u"+86 138-1234-5678", u"8-1234-5678"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_key(c.number), c.key);
  Message message;
  // The 0086 prefix falls away just as +86 does, so both spellings share one key.
  message.number = u"008613812345678";
  EXPECT_EQ(number_key(message), u"13812345678");
}

TEST(Records, CopyConstructedUserCarriesOnlyTheCredentials) {
  User user;
  user.id = 5;
  user.account = u"13812345678";
  user.name = u"张三";
  user.password = u"secret";

  const User copy(user);
  EXPECT_EQ(copy.id, 0);
  EXPECT_EQ(copy.name, u"");
  EXPECT_EQ(copy.account, u"13812345678");
  EXPECT_EQ(copy.password, u"secret");

  // Constructing from an rvalue drops the id as well.
  User moved(std::move(user));
  EXPECT_EQ(moved.id, 0);
  EXPECT_EQ(moved.account, u"13812345678");

  // Assignment copies every member.
  User full;
  full.id = 6;
  full.account = u"a";
  full.name = u"n";
  full.password = u"p";
  User assigned;
  assigned = full;
  EXPECT_EQ(assigned.id, 6);
  EXPECT_EQ(assigned.account, u"a");
  EXPECT_EQ(assigned.name, u"n");
  EXPECT_EQ(assigned.password, u"p");
}

}  // namespace
