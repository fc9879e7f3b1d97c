// A whole contacts page read from its reply bytes: the parts asked for, the
// member rows the index makes needless, and pages that must fail whole.

#include "services/contact_page.h"

#include <gtest/gtest.h>

#include <string>

namespace TeCore::Svc {
namespace {

// The reply body as the service sends it.
std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST(ContactPageTest, PartsAskedForAndMemberRowsTheIndexMakesNeedless) {
  const std::u16string contacts = uR"("contacts":[[1,"张","三",0,0,0,"张三","",[[9,1,8,"6","","138"]]]])";
  const std::u16string index = uR"("group_contacts":{"1":[1]})";
  const std::u16string groups = uR"("groups":[[1,"家人",1,[[1,"张","三"]]],[2,"同事",1,[[1,"张","三"]]]])";
  const struct {
    const char* what;
    std::u16string page;
    int flags;
    std::size_t contacts, members_of_1, members_of_2;
  } cases[] = {
      {"the service's order", u"{" + contacts + u"," + index + u"," + groups + u"}", 7, 1, 0, 1},
      {"the index after the groups", u"{" + groups + u"," + index + u"," + contacts + u"}", 7, 1, 0, 1},
      {"groups without the index", u"{" + index + u"," + groups + u"}", 4, 0, 1, 1},
      {"parts not asked for", u"{" + contacts + u"," + index + u"," + groups + u"}", 1, 1, 0, 0},
      {"a repeated part: the last counts", u"{\"contacts\":7," + contacts + u"}", 1, 1, 0, 0},
      {"parts missing", u"{}", 7, 0, 0, 0},
  };
  for (const auto& c : cases) {
    contact_page page;
    ASSERT_TRUE(read_contact_page(std::string_view(utf16le(c.page)), c.flags, page)) << c.what;
    EXPECT_EQ(page.contacts.size(), c.contacts) << c.what;
    EXPECT_EQ(page.groups.count(1) ? page.groups.at(1).contacts.size() : 0, c.members_of_1) << c.what;
    EXPECT_EQ(page.groups.count(2) ? page.groups.at(2).contacts.size() : 0, c.members_of_2) << c.what;
  }
  // The contacts are finished: the number index is built.
  contact_page page;
  ASSERT_TRUE(read_contact_page(std::string_view(utf16le(u"{" + contacts + u"}")), 1, page));
  EXPECT_EQ(page.phone_index, (std::map<std::u16string, int>{{u"138", 1}}));
}

TEST(ContactPageTest, AnUnreadablePageFailsWhole) {
  const std::u16string good = uR"({"contacts":[[1,"a","b",0,0,0,"ab","",[]]]})";
  const struct {
    const char* what;
    std::u16string page;
  } cases[] = {
      {"empty", u""},
      {"cut short", good.substr(0, good.size() - 3)},
      {"more after the page", good + u"{}"},
      {"not an object", u"[" + good + u"]"},
      {"a part of the wrong kind", uR"({"contacts":{"1":[1]}})"},
      {"the last of a repeated part of the wrong kind",
       good.substr(0, good.size() - 1) + u",\"contacts\":1}"},
      {"an index of the wrong kind", uR"({"group_contacts":[[1,2]]})"},
      {"nested beyond the parser's depth",
       u"{\"contacts\":" + std::u16string(100, u'[') + std::u16string(100, u']') + u"}"},
  };
  for (const auto& c : cases) {
    contact_page page;
    EXPECT_FALSE(read_contact_page(std::string_view(utf16le(c.page)), 7, page)) << c.what;
  }
  contact_page page;
  EXPECT_TRUE(read_contact_page(std::string_view(utf16le(good + u" \r\n")), 7, page));
}

// The body is handed to the parser in pieces: texts and escapes that cross
// from one piece to the next read as if whole, and the odd last byte of a
// body is dropped.
TEST(ContactPageTest, LongTextsReadWhole) {
  for (std::size_t pad : {16350u, 16352u, 16354u, 16356u, 40000u}) {
    const std::u16string name = std::u16string(pad, u'x') + uR"(\u0041\"张\\)" + std::u16string(pad, u'y');
    contact_page page;
    const std::string body = utf16le(u"{\"contacts\":[[5,\"" + name + u"\"]]}") + "\x01";
    ASSERT_TRUE(read_contact_page(std::string_view(body), 1, page)) << pad;
    EXPECT_EQ(page.contacts.at(5).last_name,
              std::u16string(pad, u'x') + uR"(\u0041"张\)" + std::u16string(pad, u'y'))
        << pad;
  }
}

}  // namespace
}  // namespace TeCore::Svc
