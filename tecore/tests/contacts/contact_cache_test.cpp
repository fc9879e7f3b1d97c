// When the contact cache asks for its page, what it asks for, and what it
// keeps when the answer is late, wrong or missing.

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "contact_fixture.h"
#include "tecore/services/contact_hooks.h"

namespace contacts_test {
namespace {

using namespace std::chrono_literals;
using kilvo::dev::Reply;
using kilvo::dev::ReplyGate;
using TeCore::Mdl::Contact;

// Each call makes a new service object, yet later calls find what earlier ones loaded, because the
// caches are static members of ContactService. An identifier the caches don't hold gives a contact
// with id 0.
Contact contact_by_id(int id) {
  auto service = boost::make_shared<ContactService>();
  Contact out;
  service->getContactById(out, id);
  return out;
}

// The reply stays back until its gate is opened. A test first waits for the arrival at the gate,
// which proves the request is under way, then acts, then opens the gate.
Reply held(const std::shared_ptr<ReplyGate>& gate, Reply reply) {
  reply.gate = gate;
  return reply;
}

// The flag in the query is a mask of the out-of-date parts: 1 for the contacts, 6 for the groups
// and the membership index together, 7 for the three of them. A contact lookup asks for stale
// groups too, although it needs only a contact. The second lookup adds no request, since the first
// one left the caches valid.
TEST_F(ContactCacheTest, AsksForTheOutOfDatePartsOnly) {
  EXPECT_EQ(contact_by_id(2).first_name, u"Lei");
  EXPECT_EQ(contact_by_id(1).first_name, u"芳");
  EXPECT_TRUE(flags_valid());
  ContactService::invalid_data();
  contact_by_id(1);
  {
    // The flags are shared, so they are changed under m_mutex. The block ends before the next
    // lookup because boost::mutex is not recursive, and a lookup taking it on this thread would
    // wait for itself.
    boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
    ContactService::m_contacts_is_valid = false;
  }
  contact_by_id(1);
  {
    boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
    ContactService::m_groups_is_valid = false;
    ContactService::m_group_contact_is_valid = false;
  }
  contact_by_id(1);
  EXPECT_EQ(page_requests(), (std::vector<std::string>{"?ssid=S1&flag=7", "?ssid=S1&flag=7",
                                                       "?ssid=S1&flag=1", "?ssid=S1&flag=6"}));
}

TEST_F(ContactCacheTest, TheSessionIsPercentEncodedInTheQuery) {
  // The session source and the simulator's model must hold the same text, or the request would not
  // find alice's book. Carriage return and line feed become %0D%0A and so cannot end the request
  // line, and é is encoded as its two UTF-8 bytes, %C3%A9.
  session.session_id = "a+b c&flag=0#x\r\nX: y/é";
  service.model().set_session(u"alice", session.session_id);
  EXPECT_EQ(contact_by_id(2).first_name, u"Lei");
  EXPECT_EQ(page_requests(),
            std::vector<std::string>{"?ssid=a%2Bb%20c%26flag%3D0%23x%0D%0AX%3A%20y%2F%C3%A9&flag=7"});
}

TEST_F(ContactCacheTest, ConcurrentReadersShareOneRequest) {
  auto gate = std::make_shared<ReplyGate>();
  // The page names the contacts only. Missing parts count as empty and up to date, so the waiting
  // readers have no reason to ask for a second page.
  service.set_path_reply("/fetch_data.php", held(gate, Reply::utf16(u"{\"contacts\":[[2,\"Li\",\"Lei\"]]}")));
  boost::thread first([] { contact_by_id(2); });
  // The other readers start only after the first request has arrived. Whether they then wait for
  // that page or come after it is installed, the count must stay at one.
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s));
  boost::thread second([] { EXPECT_EQ(contact_by_id(2).last_name, u"Li"); });
  boost::thread third([] { EXPECT_EQ(contact_by_id(2).last_name, u"Li"); });
  gate->open();
  first.join();
  second.join();
  third.join();
  EXPECT_EQ(page_requests().size(), 1u);
}

TEST_F(ContactCacheTest, InvalidatedWhileThePageIsUnderWayStaysOutOfDate) {
  auto gate = std::make_shared<ReplyGate>();
  service.push_path_reply(
      "/fetch_data.php",
      held(gate, Reply::utf16(u"{\"contacts\":[[2,\"Li\",\"Lei\"]],\"groups\":[],\"group_contacts\":{}}")));
  boost::thread reader([] { contact_by_id(2); });
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s));
  // Invalidating between arrival and answer marks the page as older than the change. Its one
  // contact is installed, but the flags stay false, so the lookup of contact 3, which that page
  // lacks, has to fetch the model's page.
  ContactService::invalid_data();
  gate->open();
  reader.join();
  EXPECT_FALSE(flags_valid());
  EXPECT_EQ(cached_contacts(), 1u);  // installed, but not up to date
  EXPECT_EQ(contact_by_id(3).first_name, u"伟");
  EXPECT_EQ(page_requests().size(), 2u);
  EXPECT_TRUE(flags_valid());
}

TEST_F(ContactCacheTest, AnUnreadablePageKeepsTheCachesAndAsksAgain) {
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {
      {"an error page",
       [] {
         Reply reply = Reply::status_only(500);
         reply.body = "<html><body>Internal Server Error</body></html>";
         return reply;
       }()},
      {"a garbled body", Reply::utf16(u"{\"contacts\":[[1,\"")},
      {"an empty body", Reply::status_only(200)},
      {"a root of the wrong kind", Reply::utf16(u"[[1,\"a\"]]")},
      {"a part of the wrong kind", Reply::utf16(u"{\"contacts\":{},\"groups\":[],\"group_contacts\":{}}")},
      {"a membership index of the wrong kind",
       Reply::utf16(u"{\"contacts\":[],\"groups\":[],\"group_contacts\":[]}")},
  };
  // Each round makes three requests: a good page that fills the caches, the bad reply under test,
  // and a good page again. The caches must still answer contact 3 after the bad reply, with the
  // flags left false so that the next lookup asks again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service.clear_requests();
    ContactService::invalid_data();
    EXPECT_EQ(contact_by_id(3).first_name, u"伟");
    ContactService::invalid_data();
    // The pushed reply serves one request only; the lookup after it is answered by the model
    // again.
    service.push_path_reply("/fetch_data.php", c.reply);
    EXPECT_EQ(contact_by_id(3).first_name, u"伟");
    EXPECT_EQ(cached_contacts(), 3u);
    EXPECT_FALSE(flags_valid());
    EXPECT_EQ(contact_by_id(3).first_name, u"伟");  // asks again, and the model answers
    EXPECT_TRUE(flags_valid());
    EXPECT_EQ(page_requests().size(), 3u);
  }
}

TEST_F(ContactCacheTest, AMissingPartIsAnEmptyCacheThatCountsAsUpToDate) {
  // The root is an object that names none of the three parts. That is a readable page with an
  // empty book, unlike a part of the wrong kind, which leaves the flags false.
  service.push_path_reply("/fetch_data.php", Reply::utf16(u"{\"data\":null}"));
  EXPECT_EQ(contact_by_id(3).id, 0);
  EXPECT_TRUE(flags_valid());
  EXPECT_EQ(cached_contacts(), 0u);
}

TEST_F(ContactCacheTest, ANetworkFailureKeepsTheLastGoodBookAndAsksAgain) {
  EXPECT_EQ(contact_by_id(3).first_name, u"伟");
  ContactService::invalid_data();
  service.set_refusing(kilvo::dev::Listener::query, true);
  EXPECT_EQ(contact_by_id(3).first_name, u"伟");
  EXPECT_EQ(cached_contacts(), 3u);
  EXPECT_FALSE(flags_valid());
  service.set_refusing(kilvo::dev::Listener::query, false);
  // Removing contact 3 from the model makes the old and new books differ, so the id 0 below can
  // come only from a page fetched after the refusal ended.
  service.model().change(u"alice", [](model::Account& account) { account.address_book.remove_contact(3); });
  EXPECT_EQ(contact_by_id(3).id, 0);  // asks again, and the new book comes in
  EXPECT_TRUE(flags_valid());
}

TEST_F(ContactCacheTest, ASyncReadAgainstAStalledServiceEndsAtTheQueryLimit) {
  TeCore::service_settings settings = TeCore::current_service_settings();
  // The bound of 15 s below is also under the fixture's query limit of 20 s, so the test passes
  // only if this shorter limit takes effect. The caches are empty, hence the id 0.
  settings.query_timeout = 300ms;
  TeCore::set_service_settings(settings);
  Reply never = Reply::utf16(u"{}");
  never.delivery = kilvo::dev::Delivery::never_answer;
  service.push_path_reply("/fetch_data.php", never);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(contact_by_id(3).id, 0);
  // Far below the exchange limit of 30 s that any other request would wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
  EXPECT_FALSE(flags_valid());
}

TEST_F(ContactCacheTest, CancelWhileThePageIsHeldReportsCancelledNotSuccess) {
  auto gate = std::make_shared<ReplyGate>();
  service.push_path_reply("/fetch_data.php", held(gate, Reply::utf16(u"{\"contacts\":[]}")));
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  int successes = 0;
  int cancels = 0;
  auto contacts = boost::make_shared<ContactService>();
  // Both callbacks set `done`, so a wrong success ends the wait at once and shows up in the counts
  // instead of as a timeout. They may run on another thread, hence the mutex.
  contacts->on_success = [&](boost::any) {
    std::lock_guard lock(mutex);
    ++successes;
    done = true;
    done_changed.notify_all();
  };
  contacts->on_cancelled = [&] {
    std::lock_guard lock(mutex);
    ++cancels;
    done = true;
    done_changed.notify_all();
  };
  contacts->getContactsAsync(0);
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s));
  // The cancel comes while the page is still held, and the gate opens only afterwards. The answer
  // then arrives for a call that is already cancelled and must not count as a success.
  contacts->cancel();
  gate->open();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done_changed.wait_for(lock, 10s, [&] { return done; }));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(successes, 0);
}

TEST_F(ContactCacheTest, InitDataRefreshesOnItsOwnThread) {
  ContactService::init_data().join();
  EXPECT_TRUE(flags_valid());
  EXPECT_EQ(cached_contacts(), 3u);
}

}  // namespace
}  // namespace contacts_test

namespace contacts_test {
namespace {

// The refresh hook hands its thread to `threads`, so join_all() must come before the caches are
// checked. Signing out empties the caches as well as clearing the flags, whereas invalid_data()
// keeps the old contacts, and it asks for no page.
TEST_F(ContactCacheTest, SessionHooksRefreshAtSignInAndEmptyTheCachesAtSignOut) {
  auto threads = std::make_shared<TeCore::Svc::login_threads>();
  const TeCore::Svc::session_hooks hooks = TeCore::Svc::with_contact_hooks({}, threads);
  hooks.refresh_contacts();
  threads->join_all();
  EXPECT_TRUE(flags_valid());
  EXPECT_EQ(cached_contacts(), 3u);
  hooks.invalidate_contacts();
  EXPECT_FALSE(flags_valid());
  EXPECT_EQ(cached_contacts(), 0u);
  EXPECT_EQ(page_requests().size(), 1u);
}

TEST_F(ContactCacheTest, ASignOutWhileTheBookIsUnderWayKeepsNothingOfIt) {
  auto gate = std::make_shared<ReplyGate>();
  service.push_path_reply("/fetch_data.php",
                          held(gate, Reply::utf16(u"{\"contacts\":[[2,\"Li\",\"Lei\"]]}")));
  auto threads = std::make_shared<TeCore::Svc::login_threads>();
  const TeCore::Svc::session_hooks hooks = TeCore::Svc::with_contact_hooks({}, threads);
  hooks.refresh_contacts();
  ASSERT_TRUE(gate->wait_for_arrivals(1, 10s)) << "the sign-in's contacts page never reached the gate";
  // A sign-out is stricter than invalid_data(): there a late page is still installed as out of
  // date, while here its contact must not appear at all.
  hooks.invalidate_contacts();
  gate->open();
  threads->join_all();
  EXPECT_EQ(cached_contacts(), 0u);
  EXPECT_FALSE(flags_valid());
}

// The callback is a plain function and cannot capture a test's locals, so the counts live here.
// They are atomic because it runs on the refresh's thread.
std::atomic<int> after_refresh_calls{0};
std::atomic<int> after_refresh_calls_during_refresh{0};

void note_after_refresh() {
  ++after_refresh_calls;
  // This counts calls that come too early, while the refresh still reports itself as running; the
  // test expects none.
  if (ContactService::refresh_under_way()) ++after_refresh_calls_during_refresh;
}

// The program gives the memory of the page back there: every refresh that
// asked for a page ends with it, read or not, and with the readers let go.
TEST_F(ContactCacheTest, EveryRefreshEndsWithTheAfterRefreshCallOnceItIsOver) {
  ContactService::set_after_refresh(note_after_refresh);
  ContactService::init_data().join();
  // Without this the second init_data() would find valid caches and ask for nothing. The
  // unreadable page then shows that a failed refresh makes the call too.
  ContactService::invalid_data();
  service.push_path_reply("/fetch_data.php", Reply::utf16(u"<html>busy</html>"));
  ContactService::init_data().join();
  // The callback is removed only after both refresh threads are joined, and before the checks, so
  // that no later test runs it.
  ContactService::set_after_refresh(nullptr);
  EXPECT_EQ(after_refresh_calls.load(), 2);
  EXPECT_EQ(after_refresh_calls_during_refresh.load(), 0);
  EXPECT_EQ(page_requests().size(), 2u);
}

// The first lookup finds empty caches and must not fetch, so the id stays 0 and no request is
// logged. The second finds contact 2 in an invalidated book, with +86 in front of the stored
// number, and leaves the flags false.
TEST_F(ContactCacheTest, ALookupWithoutRefreshAnswersFromTheCachesAsTheyAre) {
  TeCore::Mdl::Contact contact;
  ContactService::peek_contact_by_number(contact, u"13800000002");
  EXPECT_EQ(contact.id, 0);
  EXPECT_TRUE(page_requests().empty());
  contact_by_id(2);
  ContactService::invalid_data();  // out of date, still held
  ContactService::peek_contact_by_number(contact, u"+8613800000002");
  EXPECT_EQ(contact.id, 2);
  EXPECT_FALSE(flags_valid());
  EXPECT_EQ(page_requests().size(), 1u);
}

}  // namespace
}  // namespace contacts_test
