// The query-page row helpers and the user reader, on reply texts as the
// service writes them.

#include "services/json_readers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace TeCore::Svc {
namespace {

// The first element of a one-element array, as a row holds it.
boost::json::value element_of(const std::u16string& json) {
  // The element is returned by value, so it outlives the parsed root it was taken from.
  const boost::json::value root = parse_reply(u"[" + json + u"]");
  return root.as_array().at(0);
}

// Strings read as leading blanks, an optional sign, then digits up to the first other character,
// so "  -15 apples" gives -15 while "- 5" gives 0 because a blank follows the sign. Integers
// outside the int range clamp to its nearest end, whether they came as text or as a number.
// Fraction numbers read as 0 and are not truncated: 1.9 does not become 1.
TEST(JsonReadersTest, IntOfAnElement) {
  const struct {
    std::u16string json;
    int expected;
  } cases[] = {
      {u"42", 42},
      {u"-7", -7},
      {u"true", 1},
      {u"false", 0},
      {u"\"123abc\"", 123},
      {u"\"  -15 apples\"", -15},
      {u"\"\\t+8\"", 8},
      {u"\"abc\"", 0},
      {u"\"\"", 0},
      {u"\"- 5\"", 0},
      {u"\"2147483647\"", INT_MAX},
      {u"\"-2147483648\"", INT_MIN},
      {u"\"2147483648\"", INT_MAX},
      {u"\"-99999999999999999999999\"", INT_MIN},
      {u"3000000000", INT_MAX},
      {u"-3000000000", INT_MIN},
      {u"18446744073709551615", INT_MAX},
      {u"99999999999999999999999", 0},  // beyond 64 bits: parsed as a fraction number
      {u"1.9", 0},
      {u"null", 0},
      {u"[1]", 0},
      {u"{\"a\": 1}", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_to_int(element_of(c.json)), c.expected) << std::string(c.json.begin(), c.json.end());
  }
}

// Only strings give text; a number is not converted, so 138 reads as empty. Text ends at the first
// zero unit, and a surrogate pair written as two escapes comes out as one character.
TEST(JsonReadersTest, TextOfAnElement) {
  const struct {
    std::u16string json;
    std::u16string expected;
  } cases[] = {
      {u"\"13800138000\"", u"13800138000"},
      {u"\"张三\"", u"张三"},
      {u"\"\\u5f20\\ud83d\\ude00\"", u"张\U0001F600"},
      {u"\"ab\\u0000cd\"", u"ab"},
      {u"138", u""},
      {u"true", u""},
      {u"null", u""},
      {u"[\"a\"]", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_text(element_of(c.json)), c.expected) << std::string(c.json.begin(), c.json.end());
  }
}

TEST(JsonReadersTest, MissingElementsReadAsZeroAndEmpty) {
  // The array is held by value because the parsed reply is a temporary that ends with this
  // statement.
  const boost::json::array row = parse_reply(u"[5]").as_array();
  EXPECT_EQ(element_int(row, 0), 5);
  EXPECT_EQ(element_int(row, 1), 0);
  EXPECT_EQ(element_text(row, 0), u"");
  EXPECT_EQ(element_text(row, 7), u"");
}

TEST(JsonReadersTest, UserReply) {
  const struct {
    const char* what;
    std::u16string reply;
    bool read;
    int id;
    std::u16string account;
    std::u16string name;
  } cases[] = {
      {"a row", u"[42,\"13800138000\",\"张三\"]", true, 42, u"13800138000", u"张三"},
      {"blanks around", u" \r\n[ \"42x\" , \"a\" , \"b\" ] ", true, 42, u"a", u"b"},
      {"a number where a text belongs", u"[1, 13800138000, null]", true, 1, u"", u""},
      {"an empty row", u"[]", true, 0, u"", u""},
      {"an object", u"{\"id\": 42, \"account\": \"a\"}", false, -1, u"old", u"old"},
      {"a string", u"\"[1]\"", false, -1, u"old", u"old"},
      {"no data", u"{\"data\":null}", false, -1, u"old", u"old"},
      {"cut off", u"[42, \"a\"", false, -1, u"old", u"old"},
      {"trailing garbage", u"[42] x", false, -1, u"old", u"old"},
      {"empty", u"", false, -1, u"old", u"old"},
      {"an unpaired surrogate", u"[1, \"a\xD800\"]", true, 1, u"a\uFFFD", u""},
  };
  for (const auto& c : cases) {
    Mdl::User user;
    // The old values tell an untouched user from an overwritten one. A refused reply leaves -1 and
    // "old" in place, while an empty row counts as read and resets the fields to 0 and empty text.
    user.id = -1;
    user.account = user.name = u"old";
    EXPECT_EQ(read_user(c.reply, user), c.read) << c.what;
    EXPECT_EQ(user.id, c.id) << c.what;
    EXPECT_EQ(user.account, c.account) << c.what;
    EXPECT_EQ(user.name, c.name) << c.what;
  }
}

TEST(JsonReadersTest, DeepNestingIsRefusedNotRecursedInto) {
  // The brackets are balanced, so the text is valid JSON and is refused for its depth alone. Null
  // is how parse_reply reports a failure.
  const std::u16string deep = std::u16string(100000, u'[') + std::u16string(100000, u']');
  EXPECT_TRUE(parse_reply(deep).is_null());
  Mdl::User user;
  EXPECT_FALSE(read_user(deep, user));
}

}  // namespace
}  // namespace TeCore::Svc
