/*
 * Checks the in-process model directly and through a running Service. The page tests store an
 * account in the service's model, post to its query port and compare the body, read as 16-bit
 * text, with the full expected answer. The remaining tests call the address book, session, message
 * store, model file and query string code without a network. The account from small_account() is
 * shared by several tests, so a change to it moves their expected strings too.
 */
#include "devservice/model/model.h"

#include <gtest/gtest.h>

#include "devservice/model/model_file.h"
#include "devservice/query_string.h"
#include "devservice/service.h"
#include "raw_http.h"

namespace kilvo::dev {
namespace {

using test::post_request;
using test::raw_exchange;
using test::split_reply;

// Joins each pair of bytes low byte first, so 20 5F becomes U+5F20. The casts to unsigned char
// stop bytes above 7F from being sign-extended into the high half.
std::u16string utf16_body(const std::string& bytes) {
  std::u16string text;
  // Comparing at + 1 with the size keeps an empty body from underflowing and leaves out an odd
  // last byte.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return text;
}

// The parameters travel in the target's query string, so the posted body is empty. A failed
// connection is not reported here; it shows up as an empty text in the caller's comparison.
std::u16string fetch(const Service& service, const std::string& target) {
  const auto result = raw_exchange(service.query_port(), post_request(target, ""));
  return utf16_body(split_reply(result.bytes).body);
}

// Identifiers of 0 ask the address book to assign them. The contacts get 1 and 2 in the order they
// are put, and the group's members rely on that order. The fixed session "S1" lets a test name it
// in a URL without signing in.
model::Account small_account() {
  model::Account account;
  account.name = u"alice";
  account.password = u"secret";
  account.user_id = 7;
  account.session_id = "S1";
  model::Contact zhang{0, u"张", u"伟", u"张伟", u"zhang wei", {}};
  zhang.fields.push_back({0, model::kFieldTelephone, {6}, u"", u"+8613800000001"});
  // Packing writes each part after a unit holding twice its length: three units give 6, and the
  // empty second part gives a lone 0. The quote inside the name tests escaping in the JSON answer.
  zhang.fields.push_back({0, model::kFieldCompany, {}, u"", model::pack_company(u"A\"B", u"")});
  account.address_book.put_contact(zhang);
  account.address_book.put_contact({0, u"Li", u"Ann", u"Li Ann", u"li ann", {}});
  account.address_book.put_group({0, u"Family", {1, 2}});
  return account;
}

TEST(DevServiceModel, ContactsPageAnswersTheRequestedPartsOfTheSessionsAddressBook) {
  Service service;
  service.model().put_account(small_account());

  // Flags 1, 2 and 4 each select one part of the answer, and 0 selects none. An unknown session
  // gives null data whatever the flag. Inside a group, a contact has an extra 0 before its fields,
  // and the telephone's "6" is left blank. Packed values are expected with every unit escaped,
  // even printable ones.
  const struct {
    std::string target;
    std::u16string expected;
  } cases[] = {
      {"/fetch_data.php?ssid=S1&flag=1",
       u"{\"contacts\":[[1,\"张\",\"伟\",0,0,0,\"张伟\",\"zhang wei\",[[1,1,8,\"6\",\"\",\"+8613800000001\"],"
       u"[2,1,43,\"\",\"\",\"\\u0006\\u0041\\u0022\\u0042\\u0000\"]]],"
       u"[2,\"Li\",\"Ann\",0,0,0,\"Li Ann\",\"li ann\",[]]]}"},
      {"/fetch_data.php?ssid=S1&flag=2", u"{\"group_contacts\":{\"1\":[1,2]}}"},
      {"/fetch_data.php?ssid=S1&flag=4",
       u"{\"groups\":[[1,\"Family\",2,[[1,\"张\",\"伟\",0,0,0,\"张伟\",\"zhang wei\",0,"
       u"[[1,1,8,\"\",\"\",\"+8613800000001\"],[2,1,43,\"\",\"\",\"\\u0006\\u0041\\u0022\\u0042\\u0000\"]]],"
       u"[2,\"Li\",\"Ann\",0,0,0,\"Li Ann\",\"li ann\",0,[]]]]]}"},
      {"/fetch_data.php?ssid=S1&flag=0", u"{}"},
      {"/fetch_data.php?ssid=unknown&flag=7", u"{\"data\":null}"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.target);
    EXPECT_EQ(fetch(service, each.target), each.expected);
  }
}

// A pushed reply serves one request and is then used up, so the second, identical request falls
// through to the model.
TEST(DevServiceModel, AScriptedReplyWinsOverTheModel) {
  Service service;
  service.model().put_account(small_account());
  service.push_path_reply("/fetch_data.php", Reply::utf16(u"scripted"));
  EXPECT_EQ(fetch(service, "/fetch_data.php?ssid=S1&flag=2"), u"scripted");
  EXPECT_EQ(fetch(service, "/fetch_data.php?ssid=S1&flag=2"), u"{\"group_contacts\":{\"1\":[1,2]}}");
}

// Opening a session replaces the account's earlier one: "S1" stops working as soon as the new
// identifier exists.
TEST(DevServiceModel, SessionsOpenAndCloseByIdentifier) {
  model::Model model;
  model.put_account(small_account());
  const std::string session = model.open_session(u"alice");
  EXPECT_EQ(session.size(), 32u);
  EXPECT_EQ(model.account_for_session(session)->user_id, 7);
  EXPECT_FALSE(model.account_for_session("S1"));
  EXPECT_TRUE(model.close_session(session));
  EXPECT_FALSE(model.account_for_session(session));
  // The empty identifier must match no account, also after a close. Since open_session() returns
  // an empty string for an unknown name, its result cannot be mistaken for a session.
  EXPECT_FALSE(model.account_for_session(""));
  EXPECT_EQ(model.open_session(u"nobody"), "");
}

TEST(DevServiceModel, AddressBookAssignsIdentifiersAndDropsMembershipWithTheContact) {
  model::AddressBook book;
  // A given identifier is kept, and numbering goes on from it: after 5, the next contact put with
  // 0 gets 6.
  EXPECT_EQ(book.put_contact({5, u"a", u"", u"", u"", {{0, 8, {}, u"", u"1"}}}), 5);
  EXPECT_EQ(book.put_contact({0, u"b", u"", u"", u"", {{0, 8, {}, u"", u"2"}}}), 6);
  // Field identifiers count through the whole book, not per contact, so the second contact's first
  // field is 2.
  EXPECT_EQ(book.contact(6)->fields[0].id, 2);
  const std::int32_t group = book.put_group({0, u"g", {5, 6}});
  EXPECT_TRUE(book.remove_contact(5));
  EXPECT_EQ(book.group(group)->members, (std::set<std::int32_t>{6}));
  EXPECT_FALSE(book.remove_contact(5));
  // 99 belongs to nothing in this book, so the call reports failure instead of creating an entry.
  EXPECT_FALSE(book.add_member(99, 6));
}

// The account's name comes from "account", not from "name". The display name is not in the file
// and is built as last name then first name. Address parts that are left out pack as empty
// strings.
TEST(DevServiceModel, ModelFileGivesAccountsContactsPackedFieldsAndGroups) {
  const auto accounts = model::read_model_json(R"({"accounts":[{"account":"demo","password":"pw","user_id":3,
    "name":"Demo","contacts":[{"id":4,"last_name":"\u5f20","first_name":"x","pinyin":"zhang x","fields":[
      {"type":8,"secondary":[6],"value":"+86139"},
      {"type":6,"secondary":[0],"address":{"street":"s","city":"\u5317\u4eac"}},
      {"type":43,"company":"c","title":"t"}]}],
    "groups":[{"id":2,"name":"g","members":[4]}]}]})");
  ASSERT_EQ(accounts.size(), 1u);
  const model::Account& demo = accounts[0];
  EXPECT_EQ(demo.name, u"demo");
  EXPECT_EQ(demo.password, u"pw");
  EXPECT_EQ(demo.user_id, 3);
  const model::Contact& contact = *demo.address_book.contact(4);
  EXPECT_EQ(contact.display_name, u"张x");
  ASSERT_EQ(contact.fields.size(), 3u);
  EXPECT_EQ(contact.fields[1].value, model::pack_address(u"s", u"", u"北京", u"", u""));
  // Each 2 is the length of a one-unit string counted in bytes.
  EXPECT_EQ(contact.fields[2].value, (std::u16string{2, u'c', 2, u't'}));
  EXPECT_EQ(demo.address_book.group(2)->members, (std::set<std::int32_t>{4}));
}

// In order: text that is no JSON, a root that is no object, an account without its name, contacts
// that are no array, and a user_id given as a string. All must surface as the one exception type.
TEST(DevServiceModel, ModelFileErrorsNameTheirCause) {
  for (const char* text : {"not json", "[]", R"({"accounts":[{"password":"x"}]})",
                           R"({"accounts":[{"account":"a","contacts":{}}]})",
                           R"({"accounts":[{"account":"a","user_id":"7"}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(model::read_model_json(text), model::model_file_error);
  }
}

TEST(DevServiceQueryString, DecodesPercentEscapesAndKeepsTheFirstOfARepeatedKey) {
  const auto params = query_params("/p.php?ssid=a%2Bb%26c%20d&flag=7&flag=8&bad=%zz&x");
  EXPECT_EQ(params.at("ssid"), "a+b&c d");
  EXPECT_EQ(params.at("flag"), "7");
  EXPECT_EQ(params.at("bad"), "%zz");
  EXPECT_EQ(params.at("x"), "");
}

}  // namespace
}  // namespace kilvo::dev

namespace kilvo::dev {
namespace {

// The last eleven units of the first number are 13800000001, so it shares a conversation with the
// bare number and with the 00 form. 10086 is shorter than eleven and stands as it is.
TEST(DevServiceModel, MessagesJoinTheConversationOfTheirNumbersLastElevenUnits) {
  model::MessageStore store;
  model::StoredMessage message;
  message.number = u"+8613800000001";
  const auto first = store.put(message);
  message.number = u"13800000001";
  const auto second = store.put(message);
  message.number = u"10086";
  const auto third = store.put(message);
  EXPECT_EQ(store.message(first)->thread_id, store.message(second)->thread_id);
  EXPECT_NE(store.message(first)->thread_id, store.message(third)->thread_id);
  EXPECT_EQ(store.conversation_of(u"0013800000001")->id, store.message(first)->thread_id);
  // Looking up a number without messages gives null.
  EXPECT_EQ(store.conversation_of(u"10010"), nullptr);
  // A conversation given by id with a lower id than the one holding the key
  // takes the key, as the lowest id always has.
  model::MessageStore filed;
  message.number = u"10086";
  message.thread_id = 9;
  filed.put(message);
  message.thread_id = 4;
  filed.put(message);
  EXPECT_EQ(filed.conversation_of(u"10086")->id, 4);
}

// The path is fixed at build time. Contacts, messages and conversations are compared exactly, so
// changing the demo data means changing these counts; groups only have a lower bound.
TEST(DevServiceModel, TheDemoFileLoads) {
  model::Model model;
  model::load_model_file(model, KILVO_DEVSERVICE_DEMO_DATA);
  const auto demo = model.account(u"demo");
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->address_book.contacts().size(), 200u);
  EXPECT_GE(demo->address_book.groups().size(), 5u);
  EXPECT_EQ(demo->messages.messages().size(), 5000u);
  EXPECT_EQ(demo->messages.conversations().size(), 300u);
}

}  // namespace
}  // namespace kilvo::dev
