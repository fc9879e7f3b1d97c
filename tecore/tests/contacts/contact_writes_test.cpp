// Contact writes against the simulator's address book, the table of writes
// waiting for their acknowledgement, and the contact search.

#include <boost/make_shared.hpp>

#include "../zrp/test_bytes.h"
#include "contact_fixture.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/services/pending_contacts.h"
#include "tecore/session/actions.h"
#include "tecore/session/signal_manager.h"
#include "tecore/util/clock.h"
#include "tecore/util/utf.h"

namespace contacts_test {
namespace {

using kilvo::dev::Reply;
using TeCore::Mdl::Contact;
using zrp_test::le;

// Unlike a reply, a request carries the session "S1" after the command. The closing length counts
// the body alone, 6 for the delete body below.
std::string request_frame(std::uint16_t cmd, const std::string& body) {
  return le(cmd, 2) + "S1" + le(1, 4) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

std::string reply_frame(std::uint16_t cmd, const std::string& body) {
  return le(cmd, 2) + le(1, 4) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// Leaves the display name unset, so a test that later finds 周敏 there knows the write filled it in.
Contact new_contact(int id) {
  Contact c;
  c.id = id;
  c.first_name = u"敏";
  c.last_name = u"周";
  c.AddField(u"13700000007", TeCore::Zrp::FIELD_MOBILE);
  return c;
}

class ContactWriteTest : public ContactCacheTest {
 protected:
  void SetUp() override {
    ContactCacheTest::SetUp();
    // The value is either a whole contact or a bare id. The pointer form of any_cast gives null on
    // the wrong type instead of throwing, so at most one branch adds an id: an insert that got id
    // 4 logs "signal 1 4".
    signals.contact_changed.connect([this](int action, boost::any value) {
      std::string text = "signal " + std::to_string(action);
      if (const Contact* c = boost::any_cast<Contact>(&value)) text += " " + std::to_string(c->id);
      if (const int* id = boost::any_cast<int>(&value)) text += " " + std::to_string(*id);
      events.push_back(text);
    });
  }

  void TearDown() override {
    // The table is process-wide, so leftovers would reach the next test. Keys are tried one by
    // one, and the loop ends only when the table is empty: a test must not leave a key of 100 or
    // more behind.
    while (TeCore::_trans.size() > 0) {
      for (unsigned key = 0; key < 100; ++key) TeCore::_trans.take_acknowledged(key);
    }
    ContactCacheTest::TearDown();
  }

  // Runs one write on a fresh service and returns just the events of that call. The callbacks log
  // failures and successes directly, but signals wait in the queue, so processSignals must run
  // before the return.
  std::vector<std::string> run(const std::function<void(ContactService&)>& write) {
    events.clear();
    auto service_object = boost::make_shared<ContactService>(signals);
    service_object->on_failure = [this](boost::any text) {
      events.push_back("failure " + TeCore::utf16_to_utf8(boost::any_cast<std::u16string>(text)));
    };
    service_object->on_success = [this](boost::any) { events.push_back("success"); };
    write(*service_object);
    signals.processSignals();
    return events;
  }

  TeCore::Svc::SignalManager signals;
  std::vector<std::string> events;
};

TEST_F(ContactWriteTest, WritesSendTheirFrames) {
  Contact c = new_contact(0);
  run([&](ContactService& s) { s.insertContact(c); });
  run([](ContactService& s) { s.delContact(9); });
  const std::string field =
      zrp_test::s16(u"") + zrp_test::s16(u"13700000007") + le(2, 1) + le(8, 1) + le(6, 1);
  const auto requests = service.requests();
  ASSERT_GE(requests.size(), 2u);
  // The body is a zero byte, the 4-byte id, first name, last name and the field. The zero byte is
  // built by count because a string made from the literal "\0" would be empty.
  EXPECT_EQ(requests[0].body, request_frame(8, std::string(1, '\0') + le(0, 4) + zrp_test::s16(u"敏") +
                                                   zrp_test::s16(u"周") + field));
  EXPECT_EQ(requests[1].body, request_frame(9, le(1, 2) + le(9, 4)));
}

// The program's contact service is default-built: its writes reach the
// process-wide queue the GUI listens to.
TEST_F(ContactWriteTest, ADefaultBuiltServiceRaisesOnTheProcessWideQueue) {
  std::vector<int> raised;
  // Empties the shared queue before connecting, so that signals left by earlier tests are not
  // counted.
  TeCore::Svc::_signal_mgr.processSignals();
  // The queue outlives this test; without the scoped disconnect a later signal would write to a
  // destroyed vector.
  const boost::signals2::scoped_connection connection = TeCore::Svc::_signal_mgr.contact_changed.connect(
      [&](int action, boost::any) { raised.push_back(action); });
  Contact c = new_contact(0);
  boost::make_shared<ContactService>()->insertContact(c);
  TeCore::Svc::_signal_mgr.processSignals();
  EXPECT_EQ(raised, std::vector<int>{TeCore::Svc::CONTACT_ADDED});
}

TEST_F(ContactWriteTest, AnAcceptedInsertTakesItsIdAndIsAnnounced) {
  Contact c = new_contact(0);
  // The fixture holds ids 1 to 3, so the new contact gets 4. The lambda captures it by reference,
  // which lets the checks below see what the write filled in.
  EXPECT_EQ(run([&](ContactService& s) { s.insertContact(c); }), std::vector<std::string>{"signal 1 4"});
  EXPECT_EQ(c.id, 4);
  EXPECT_EQ(c.display_name, u"周敏");
  // The next read asks for the contacts and the membership again.
  Contact found;
  boost::make_shared<ContactService>()->getContactByFieldContent(found, u"13700000007");
  EXPECT_EQ(found.id, 4);
  EXPECT_EQ(page_requests().back(), "?ssid=S1&flag=7");  // the caches were never read before
  const auto waiting = TeCore::_trans.take_acknowledged(4);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->display_name, u"周敏");
}

TEST_F(ContactWriteTest, OutcomesOfEachWrite) {
  using strings = std::vector<std::string>;
  const std::string plain_ack = reply_frame(4096, std::string(1, '\0'));
  // An update is announced even if the answer holds code 1, while an insert answered by a plain
  // acknowledgement or by nothing raises neither signal nor failure. A refused connection and a
  // reply with command 19 both end in the network failure text.
  const struct {
    const char* what;
    std::uint16_t cmd;
    std::optional<Reply> reply;  // nothing: the listener refuses
    std::function<void(ContactService&)> write;
    strings events;
  } cases[] = {
      {"insert answered by a plain acknowledgement", 8, Reply::octets(plain_ack),
       [](ContactService& s) {
         Contact c = new_contact(0);
         s.insertContact(c);
       },
       strings{}},
      {"insert answered by nothing", 8, Reply::octets(""),
       [](ContactService& s) {
         Contact c = new_contact(0);
         s.insertContact(c);
       },
       strings{}},
      {"update answered by a failure code", 8, Reply::octets(reply_frame(4096, "\x01")),
       [](ContactService& s) {
         Contact c = new_contact(2);
         s.updateContact(c);
       },
       strings{"signal 3 2"}},
      {"delete of an unknown id", 9, std::nullopt, [](ContactService& s) { s.delContact(404); },
       strings{"failure 网络错误"}},
      {"delete answered", 9, Reply::octets(plain_ack), [](ContactService& s) { s.delContact(404); },
       strings{"signal 2 404"}},
      {"a reply the reader rejects", 8, Reply::octets(reply_frame(19, "\x01")),
       [](ContactService& s) {
         Contact c = new_contact(2);
         s.updateContact(c);
       },
       strings{"failure 网络错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply) {
      service.push_command_reply(c.cmd, *c.reply);
    } else {
      service.set_refusing(kilvo::dev::Listener::zrp, true);
    }
    EXPECT_EQ(run(c.write), c.events);
    // Undone after each case, or the next one would be refused too.
    service.set_refusing(kilvo::dev::Listener::zrp, false);
  }
}

TEST_F(ContactWriteTest, AnUpdateMarksOnlyTheContactsOutOfDate) {
  Contact li;
  boost::make_shared<ContactService>()->getContactById(li, 2);
  li.first_name = u"Lily";
  EXPECT_EQ(run([&](ContactService& s) { s.updateContact(li); }), std::vector<std::string>{"signal 3 2"});
  Contact found;
  boost::make_shared<ContactService>()->getContactById(found, 2);
  EXPECT_EQ(found.first_name, u"Lily");
  // The first read asks with flag=7, the one after the update with flag=1 only. Each read uses a
  // new service, so the caches must outlive the service object.
  EXPECT_EQ(page_requests(), (std::vector<std::string>{"?ssid=S1&flag=7", "?ssid=S1&flag=1"}));
}

TEST_F(ContactWriteTest, GroupChangesDoNothing) {
  auto s = boost::make_shared<ContactService>(signals);
  TeCore::Mdl::Group group;
  s->insertGroup(group, {1});
  s->updateGroup(group, {1});
  s->deleteGroup(group);
  signals.processSignals();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(service.request_count(), 0u);
}

TEST(PendingContacts, KeepsTheTwoKeySpacesApartAndForgetsOldEntries) {
  TeCore::Util::ManualClock clock;
  // Entries age by this clock, so no real time has to pass. It is a local, hence the reset of the
  // global pointer at the end.
  TeCore::Util::set_core_clock(&clock);
  TeCore::pending_contacts table;
  table.add_update(5, new_contact(2));
  table.add_insert(7, new_contact(7));
  table.add_update(9, new_contact(3));
  table.add_insert(9, new_contact(9));
  table.add_update(5, new_contact(99));  // an entry under a held key stays
  EXPECT_EQ(table.take_acknowledged(5)->id, 2);
  EXPECT_EQ(table.take_acknowledged(7)->id, 7);
  EXPECT_FALSE(table.take_acknowledged(9));  // both spaces hold it: ambiguous
  EXPECT_FALSE(table.take_acknowledged(5));  // already taken
  EXPECT_EQ(table.size(), 2u);
  // At the last count the entries under 9 are ten minutes old and gone, while the one under 11 is
  // one minute old and stays.
  clock.advance(std::chrono::minutes(9));
  table.add_insert(11, new_contact(11));
  clock.advance(std::chrono::minutes(1));
  EXPECT_EQ(table.size(), 1u);  // the two entries for 9 expired
  EXPECT_EQ(table.take_acknowledged(11)->id, 11);
  TeCore::Util::set_core_clock(nullptr);
}

// The search over the fixture's contacts: 1 王芳 "wang fang" +8613900000001,
// 2 Li Lei "li lei" 13800000002, 3 张伟 "zhang wei" 13900000001 1391234.
TEST_F(ContactCacheTest, MatchedContacts) {
  // Letters match the initials of the pinyin words ("wf" for "wang fang") or the start of a word
  // ("w" finds "wang" and "wei"), but not the inside of one, so "i" finds nothing. Digits match
  // anywhere in a number. Limit 0 means no limit: "139" gives 1 and 3, with limit 1 just 1.
  const struct {
    std::u16string pattern;
    unsigned limit;
    std::vector<int> ids;
  } cases[] = {
      {u"wf", 0, {1}},   {u"zw", 0, {3}},  {u"l", 0, {2}},  {u"w", 0, {1, 3}},    {u"139", 0, {1, 3}},
      {u"0002", 0, {2}}, {u"张", 0, {3}},  {u"芳", 0, {1}}, {u"张w", 0, {}},      {u"wei", 0, {3}},
      {u"x", 0, {}},     {u"139", 1, {1}}, {u"i", 0, {}},   {u"1391234", 0, {3}},
  };
  auto search = boost::make_shared<ContactService>();
  for (const auto& c : cases) {
    // Starts with one contact to show that these searches replace what the vector held: a pattern
    // without a match must leave it empty.
    std::vector<Contact> out(1);
    search->getMatchedContacts(out, c.pattern, 0, c.limit);
    std::vector<int> ids;
    for (const Contact& each : out) ids.push_back(each.id);
    EXPECT_EQ(ids, c.ids) << TeCore::utf16_to_utf8(c.pattern) << " limit " << c.limit;
  }
}

TEST_F(ContactCacheTest, MatchedContactsLimitInIdOrderThenSortByPinyin) {
  service.model().change(u"alice", [](model::Account& account) {
    account.address_book = model::AddressBook();
    // Ids 1 to 30; pinyin runs backwards, so the sort reverses the ids.
    for (int id = 1; id <= 30; ++id) {
      // Id 1 gets "my" and id 10 "mp", so the sort turns 1 to 10 round. Id 25 gets "ma", the
      // lowest; its absence from the result shows that the limit is applied by id before the sort.
      const char16_t letter = static_cast<char16_t>(u'z' - id % 26);
      account.address_book.put_contact({id, u"", u"", u"", std::u16string(u"m") + letter, {}});
    }
  });
  std::vector<Contact> out;
  boost::make_shared<ContactService>()->getMatchedContacts(out, u"m", 0, 10);
  std::vector<int> ids;
  for (const Contact& each : out) ids.push_back(each.id);
  EXPECT_EQ(ids, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

  std::vector<Contact> all(1);
  all[0].pinyin = u"a";
  // The pattern "*" adds all 30 contacts to the one already held, in spite of the limit of 3.
  boost::make_shared<ContactService>()->getMatchedContacts(all, u"*", 0, 3);
  EXPECT_EQ(all.size(), 31u);  // kept what it held, no limit
  EXPECT_EQ(all[0].pinyin, u"a");
}

}  // namespace
}  // namespace contacts_test
