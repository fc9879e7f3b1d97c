// The contacts, conversation and message readers, and the reply text the
// parser is handed, on small replies as the service writes them.

#include <gtest/gtest.h>

#include <string>

#include "services/contact_page.h"
#include "services/json_readers.h"

namespace TeCore::Svc {
namespace {

// Cuts each unit to a char, so text beyond ASCII comes out garbled; it is meant for failure
// messages.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(ReplyTextTest, TheContactsPageKeepsUEscapesAsText) {
  const struct {
    std::u16string json;
    std::u16string text;
  } cases[] = {
      {uR"(["\u0006ab"])", uR"(\u0006ab)"},
      {uR"(["C:\\users"])", uR"(C:\users)"},  // an escaped backslash, then a plain "u"
      {uR"(["\\\u5f20"])", uR"(\\u5f20)"},    // an escaped backslash, then an escape
      {uR"(["\\\\u"])", uR"(\\u)"},
      {uR"(["\ud800"])", uR"(\ud800)"},  // kept as text, so never unpaired
      {uR"(["a\nu\"u\/"])", u"a\nu\"u/"},
  };
  for (const auto& c : cases) {
    const boost::json::value root = parse_contacts_reply(c.json);
    ASSERT_TRUE(root.is_array()) << narrow(c.json);
    EXPECT_EQ(value_text(root.as_array().at(0)), c.text) << narrow(c.json);
  }
  // Outside the contacts page the same text is an escape.
  EXPECT_EQ(value_text(parse_reply(uR"(["\u0041"])").as_array().at(0)), u"A");
}

TEST(ReplyTextTest, WhatStrictJsonRefusesInsideAStringStillReads) {
  const struct {
    const char* what;
    std::u16string json;
    std::u16string text;
  } cases[] = {
      {"a lone high surrogate escape", uR"(["a\ud800b"])", u"a\uFFFDb"},
      {"a lone low surrogate escape", uR"(["\udc00"])", u"\uFFFD"},
      {"a high surrogate escape before another escape", uR"(["\ud800\u0041"])", u"\uFFFDA"},
      {"a pair of escapes", uR"(["\ud83d\ude00"])", u"\U0001F600"},
      {"a raw unit 0", std::u16string(u"[\"ab\0cd\"]", 9), u"ab"},
      {"a raw control unit", u"[\"a\x01b\"]", u"a\x01b"},
      {"a raw lone surrogate", u"[\"a\xDC00\"]", u"a\uFFFD"},
      {"an escaped backslash before u", uR"(["\\ud800"])", uR"(\ud800)"},
  };
  for (const auto& c : cases) {
    const boost::json::value root = parse_reply(c.json);
    ASSERT_TRUE(root.is_array()) << c.what;
    EXPECT_EQ(value_text(root.as_array().at(0)), c.text) << c.what;
  }
  // Outside strings the parser still judges.
  EXPECT_TRUE(parse_reply(std::u16string(u"[1,\0 2]", 7)).is_null());
}

TEST(ReplyTextTest, DeepNestingFailsEveryReaderCleanly) {
  // The nesting sits under "data" in an object root, so the readers meet the root kind they accept
  // and fail on depth.
  const std::u16string deep =
      u"{\"data\":" + std::u16string(100000, u'[') + std::u16string(100000, u']') + u"}";
  page_thread threads;
  page_message messages;
  std::vector<Mdl::Message> list;
  Mdl::MessageThread thread;
  EXPECT_FALSE(read_threads_page(deep, threads));
  EXPECT_FALSE(read_messages_page(deep, messages));
  EXPECT_FALSE(read_messages(deep, list));
  EXPECT_FALSE(read_thread(deep, thread));
  // The contacts parser is checked separately because it treats escapes differently from
  // parse_reply. These brackets are also never closed.
  EXPECT_TRUE(parse_contacts_reply(u"{\"contacts\":" + std::u16string(100000, u'[')).is_null());
}

// Empty text gives no ids, but otherwise each piece between semicolons counts, even an empty or
// unreadable one, which reads as 0. So "1;" gives 1 and 0, and ";x;3a" gives 0, 0 and 3.
TEST(ReplyTextTest, SplitIds) {
  const struct {
    std::u16string text;
    std::vector<int> ids;
  } cases[] = {
      {u"", {}}, {u"6", {6}}, {u"0;6", {0, 6}}, {u"1;4;6", {1, 4, 6}}, {u"1;", {1, 0}}, {u";x;3a", {0, 0, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_ids(c.text), c.ids) << narrow(c.text);
}

// The comparison is on the exact text, not on parsed JSON, so one blank inside or after it makes
// the answer false.
TEST(ReplyTextTest, NoDataReplyIsExactlyTheServicesText) {
  EXPECT_TRUE(is_no_data_reply(u"{\"data\":null}"));
  EXPECT_FALSE(is_no_data_reply(u"{\"data\": null}"));
  EXPECT_FALSE(is_no_data_reply(u"{\"data\":null} "));
}

// The check on the return value is non-fatal, so the map comes back even when it fails and the
// caller's own expectations still run.
contact_map contacts_of(const std::u16string& json, bool expect_read = true) {
  contact_map contacts;
  EXPECT_EQ(read_contacts(json, contacts), expect_read) << narrow(json);
  return contacts;
}

TEST(ContactReadersTest, ContactRowsAndFieldRows) {
  // Columns count from 0: the id is at 0, the last and first names at 1 and 2, the shown name at 6
  // and the field rows at 8. A field row holds its id, contact id, primary type, secondary types,
  // text and value. Id 7 occurs twice, so three rows make two contacts, and its three field rows
  // plus one give four.
  const contact_map contacts = contacts_of(
      uR"([[7,"张","三","x",0,0,"张三","zhang san",[[70,7,8,"0;6","mobile","13800138000"],
                                                    [71,7,"8x",1,2,3],[72]]],
           ["9", 5, null],
           [7,"Z","S",0,0,0,"ZS","zs",[[73,7,1,"1;4;6","",""]]]])");
  ASSERT_EQ(contacts.size(), 2u);
  const Mdl::Contact& seven = contacts.at(7);
  EXPECT_EQ(seven.id, 7);
  EXPECT_EQ(seven.last_name, u"Z");  // the repeated row replaced the texts...
  EXPECT_EQ(seven.display_name, u"ZS");
  ASSERT_EQ(seven.fields.size(), 4u);  // ...and appended its fields
  EXPECT_EQ(seven.fields[0].id, 70);
  EXPECT_EQ(seven.fields[0].contact_id, 7);
  EXPECT_EQ(seven.fields[0].data.primary_type, 8);
  EXPECT_EQ(seven.fields[0].data.secondary_types, (std::set<int>{0, 6}));
  EXPECT_EQ(seven.fields[0].data.text, u"mobile");
  EXPECT_EQ(seven.fields[0].data.value, u"13800138000");
  EXPECT_EQ(seven.fields[0].data.tag, 0);
  EXPECT_EQ(seven.fields[1].data.primary_type, 8);            // digits then letters read as the digits
  EXPECT_TRUE(seven.fields[1].data.secondary_types.empty());  // a number where a text belongs
  EXPECT_EQ(seven.fields[1].data.value, u"");
  EXPECT_EQ(seven.fields[2].id, 72);
  // A field row with nothing but its id leaves the data equal to a default-constructed field.
  EXPECT_EQ(seven.fields[2].data, Zrp::ZRPContactField());
  EXPECT_EQ(seven.fields[3].data.secondary_types, (std::set<int>{1, 4, 6}));
  // This row's id came as the text "9". Its last name was a number and reads as empty, and the row
  // ends before the column of the field rows.
  const Mdl::Contact& nine = contacts.at(9);
  EXPECT_EQ(nine.last_name, u"");
  EXPECT_TRUE(nine.fields.empty());
}

// The shown name is the page's own text where it gives one; a name made from
// the names separates Latin parts and writes CJK ones together.
TEST(ContactReadersTest, TheShownNameIsThePagesTextElseTheNames) {
  // A non-empty page text wins even where its order differs from the names, as in "João Silva" for
  // last name Silva. An empty text or a row too short to have one falls back to last name, then
  // first name.
  const struct {
    std::u16string row;
    std::u16string shown;
  } cases[] = {
      {uR"([1,"Silva","João",0,0,0,"João Silva","silva joao",[]])", u"João Silva"},
      {uR"([1,"O'Brien","Sean",0,0,0,"","",[]])", u"O'Brien Sean"},
      {uR"([1,"张","三",0,0,0,"","",[]])", u"张三"},
      {uR"([1,"张","三",0,0,0,"张三","zhang san",[]])", u"张三"},
      {uR"([1,"","",0,0,0,"13800138000","",[]])", u"13800138000"},
      {uR"([1,"Rossi","Marco"])", u"Rossi Marco"},
  };
  for (const auto& c : cases) {
    const contact_map contacts = contacts_of(u"[" + c.row + u"]");
    ASSERT_EQ(contacts.size(), 1u) << narrow(c.row);
    EXPECT_EQ(contacts.at(1).display_name, c.shown) << narrow(c.row);
  }
}

TEST(ContactReadersTest, WrongKindsFillNothing) {
  for (const std::u16string json : {u"{}", u"null", u"\"[]\"", u"7"}) {
    EXPECT_TRUE(contacts_of(json, false).empty());
    group_map groups;
    EXPECT_FALSE(read_groups(json, groups));
    EXPECT_TRUE(groups.empty());
  }
  // The membership index needs an object as its root, the opposite of contacts and groups, which
  // need an array.
  group_members members;
  EXPECT_FALSE(read_group_contacts(u"[[1,2]]", members));
  EXPECT_TRUE(members.empty());
  // An empty array is a successful read of no contacts, unlike the wrong roots above, which return
  // false.
  EXPECT_TRUE(contacts_of(u"[]").empty());
}

// A group row needs four elements: id, name, count and members. The third row shows what a short
// second one does: group 2 keeps its name and count, group 3 is never reached, and the read still
// succeeds. Member rows carry their field rows at column 9, one later than in the contacts page.
TEST(ContactReadersTest, GroupRowsStopAtAShortRow) {
  group_map groups;
  ASSERT_TRUE(
      read_groups(uR"([
      [1,"家人",2,[[7,"张","三",0,0,0,"张三","zhang san",0,[[70,7,8,"6","m","138"]]],[8]]],
      [2,"同事","3"],
      [3,"later",1,[]]])",
                  groups));
  ASSERT_EQ(groups.size(), 2u);
  const Mdl::Group& family = groups.at(1);
  EXPECT_EQ(family.name, u"家人");
  EXPECT_EQ(family.contact_count, 2);
  ASSERT_EQ(family.contacts.size(), 2u);
  EXPECT_EQ(family.contacts[0].display_name, u"张三");
  ASSERT_EQ(family.contacts[0].fields.size(), 1u);
  EXPECT_TRUE(family.contacts[0].fields[0].data.secondary_types.empty());  // members carry none
  EXPECT_EQ(family.contacts[0].fields[0].data.value, u"138");
  EXPECT_EQ(family.contacts[1].id, 8);
  const Mdl::Group& work = groups.at(2);
  // The count is the number the service sent, not the size of the contacts list, which is empty
  // here.
  EXPECT_EQ(work.contact_count, 3);
  EXPECT_TRUE(work.contacts.empty());
}

// As with contacts, a repeated id replaces the name but adds to the members already held, so one
// member from each row makes two.
TEST(ContactReadersTest, RepeatedGroupRowsAppendMembers) {
  group_map groups;
  ASSERT_TRUE(read_groups(uR"([[1,"a",1,[[7]]],[1,"b",2,[[8]]]])", groups));
  EXPECT_EQ(groups.at(1).name, u"b");
  EXPECT_EQ(groups.at(1).contacts.size(), 2u);
}

TEST(ContactReadersTest, GroupMembershipIndex) {
  group_members members;
  ASSERT_TRUE(read_group_contacts(uR"({"1":[3,2,"5"],"2x":[],"4":7})", members));
  // Keys read as numbers in the same lenient way as ids, so "2x" is group 2. A value that is not
  // an array still creates the group, with no members, and the order of the ids in the reply does
  // not matter.
  EXPECT_EQ(members, (group_members{{1, {2, 3, 5}}, {2, {}}, {4, {}}}));
}

TEST(MessageReadersTest, ThreadsPage) {
  page_thread page;
  // Three stale rows are put in first; finding two afterwards shows that the page reader replaces
  // the rows.
  page.data.resize(3);
  ASSERT_TRUE(read_threads_page(
      uR"({"total":"12","cur_page":2,"delta":10,"data":[[5,"+8613800138000","hi",1,1,1700000000,4,2],[6]]})",
      page));
  EXPECT_EQ(page.total, 12);
  EXPECT_EQ(page.cur_page, 2);
  EXPECT_EQ(page.delta, 10);
  ASSERT_EQ(page.data.size(), 2u);
  const Mdl::MessageThread& thread = page.data[0];
  EXPECT_EQ(thread.id, 5);
  EXPECT_EQ(thread.number, u"+8613800138000");
  // One column fills the number of both the thread and its last message.
  EXPECT_EQ(thread.last_message.number, u"+8613800138000");
  EXPECT_EQ(thread.last_message.body, u"hi");
  EXPECT_EQ(thread.last_message.direction, 1);
  EXPECT_TRUE(thread.last_message.read);
  EXPECT_EQ(thread.last_message.time, 1700000000);
  EXPECT_EQ(thread.message_count, 4);
  EXPECT_EQ(thread.aux_count, 2);
  // The rows of a threads page end before the name column, so the name stays empty.
  EXPECT_EQ(thread.name, u"");
  EXPECT_EQ(page.data[1].id, 6);
}

// Missing, null or non-array data still counts as a successful read: the counters are taken and
// the old rows are dropped. Where the counters are missing too, the page equals a default one.
TEST(MessageReadersTest, PagesWithoutRows) {
  for (const std::u16string json :
       {uR"({"total":3,"cur_page":1,"delta":20})", uR"({"total":3,"cur_page":1,"delta":20,"data":null})",
        uR"({"total":3,"cur_page":1,"delta":20,"data":{"a":[1]}})"}) {
    page_thread threads;
    threads.data.resize(1);
    ASSERT_TRUE(read_threads_page(json, threads));
    EXPECT_EQ(threads, (page_thread{3, 1, 20, {}}));
    page_message messages;
    ASSERT_TRUE(read_messages_page(json, messages));
    EXPECT_EQ(messages, (page_message{3, 1, 20, {}}));
  }
  page_thread none;
  ASSERT_TRUE(read_threads_page(u"{\"data\":null}", none));
  EXPECT_EQ(none, page_thread());
}

TEST(MessageReadersTest, MessageRows) {
  // Starts with one message already in the vector, so the rows read here are at indexes 1 and 2.
  std::vector<Mdl::Message> messages(1);
  ASSERT_TRUE(
      read_messages(uR"({"data":[[11,5,0,"aux","body","10086",1,"1",1700000000,1700000001,2],
                                         [12,5,1,"x","short"]]})",
                    messages));
  ASSERT_EQ(messages.size(), 3u);  // appended to what the vector held
  Mdl::Message full;
  full.id = 11;
  full.thread_id = 5;
  full.aux_text = u"aux";
  full.body = u"body";
  full.number = u"10086";
  full.direction = 1;
  full.read = true;
  full.time = 1700000000;
  full.time2 = 1700000001;
  full.status = 2;
  EXPECT_EQ(messages[1], full);
  Mdl::Message short_row;
  short_row.id = 12;
  short_row.thread_id = 5;
  short_row.type = 1;
  short_row.aux_text = u"x";
  short_row.body = u"short";
  // The row ends before the status column, which then reads as 0; setting it here keeps the
  // expectation independent of a new message's default.
  short_row.status = 0;
  EXPECT_EQ(messages[2], short_row);
}

TEST(MessageReadersTest, OneThreadCarriesItsName) {
  Mdl::MessageThread thread;
  // Here "data" is the row itself, not an array of rows, and its ninth element is the name.
  ASSERT_TRUE(read_thread(uR"({"data":[5,"10086","hi",0,0,17,3,0,"中国移动"]})", thread));
  EXPECT_EQ(thread.id, 5);
  EXPECT_EQ(thread.name, u"中国移动");
  EXPECT_EQ(thread.message_count, 3);
}

// An array, even a valid one, is refused because these readers want an object root. The values of
// -1 and the one existing message show that a failed read leaves its output untouched.
TEST(MessageReadersTest, WrongRootsFillNothing) {
  for (const std::u16string json : {u"[]", u"", u"null", u"{\"data\":[", u"<html>500</html>"}) {
    page_thread threads;
    threads.total = -1;
    EXPECT_FALSE(read_threads_page(json, threads));
    EXPECT_EQ(threads.total, -1);
    page_message page;
    page.total = -1;
    EXPECT_FALSE(read_messages_page(json, page));
    EXPECT_EQ(page.total, -1);
    std::vector<Mdl::Message> messages(1);
    EXPECT_FALSE(read_messages(json, messages));
    EXPECT_EQ(messages.size(), 1u);
    Mdl::MessageThread thread;
    thread.id = -1;
    EXPECT_FALSE(read_thread(json, thread));
    EXPECT_EQ(thread.id, -1);
  }
}

}  // namespace
}  // namespace TeCore::Svc
