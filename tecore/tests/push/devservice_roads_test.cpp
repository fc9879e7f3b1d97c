// The simulator's roads that the GUI follows, each through the real core: a
// phone that is not active yet and its activation, the web pages, a spam
// SMS, every other push kind, and the demo phone's answers to sends.

#include <gtest/gtest.h>

#include <regex>

#include "devservice/demo_phone.h"
#include "road_fixture.h"
#include "tecore/model/status.h"
#include "tecore/services/contact_service.h"
#include "tecore/transport/http_client.h"
#include "tecore/zrp/reply_records.h"

namespace push_test {
namespace {

using TeCore::Svc::session_manager;
namespace Svc = TeCore::Svc;
using TeCore::Mdl::Message;

// The tests that create their account with add_account pass this same pair to sign_in, so the
// service and the client agree on it. The registration test takes its own pair from the page
// instead.
const std::u16string kAccount = u"13800000001";
const std::u16string kPassword = u"secret";

// Adds readers over the fixture's signal log and a page fetch. The readers look at recorded
// history and not at the session's present state, so a test can also assert that a signal has not
// been raised so far.
class DevserviceRoadsTest : public RoadTest {
 protected:
  std::vector<session_manager::BIND_STATE> phone_states() {
    return payloads<session_manager::BIND_STATE>(Svc::MOBILE_BIND_CHANGED);
  }
  // Searches every recorded login state and not just the newest, so one LOGGED_IN makes it true
  // for as long as the log keeps that entry. A check for false therefore has to come before the
  // sign-in that is expected to raise it.
  bool signed_in_state_raised() {
    for (const auto state : payloads<session_manager::LOGIN_STATE>(Svc::LOGIN_STATE_CHANGED))
      if (state == session_manager::LOGGED_IN) return true;
    return false;
  }
  // Sends the request through the core's own HTTP client, built from the same path that
  // web_page_url() turns into an address. Only the body comes back, so callers judge the result by
  // the page's text.
  std::string fetch(const std::string& path) {
    TeCore::reply_holder reply;
    TeCore::post_query_request(TeCore::web_page_endpoint(path), reply);
    return reply.body;
  }
};

TEST_F(DevserviceRoadsTest, AnInactivePhoneSignsInOfflineUntilItsActivation) {
  // The third argument, false, creates the account with an inactive phone. The other tests leave
  // it out and get a phone that can come online without an activation.
  add_account(kAccount, kPassword, false);
  sign_in(kAccount, kPassword);
  ASSERT_TRUE(session_.is_logged_in());
  EXPECT_FALSE(session_.is_mobile_active());
  EXPECT_FALSE(signed_in_state_raised());  // "accepted, phone inactive"
  // The bind state alone does not decide whether the phone counts as online: it is BIND_ONLINE
  // here while is_mobile_online() still says false, because the activation is missing.
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_ONLINE);
  EXPECT_FALSE(session_.is_mobile_online());

  road_->phone(kAccount).activate(u"model X");
  ASSERT_TRUE(eventually([&] { return session_.is_mobile_online(); }));
  ASSERT_TRUE(delivered(Svc::MOBILE_ACTIVATION));
  EXPECT_EQ(payloads<std::u16string>(Svc::MOBILE_ACTIVATION), std::vector<std::u16string>{u"model X"});
  // Compares the whole list, so exactly one bind change may have been recorded up to here. One
  // raised by the inactive sign-in would fail this check just as a missing one after the
  // activation would.
  EXPECT_EQ(phone_states(), std::vector{session_manager::BIND_ONLINE});
  // The activation must also be stored in the service's account, since the second sign-in below
  // depends on it to be a plain one.
  EXPECT_TRUE(model_->account(kAccount)->phone_active);

  // Active now: the next sign-in is a plain one.
  session_.logoff();
  // Lets the first session's threads end before the next sign-in, so that their remaining work
  // cannot mix with the new session.
  threads_->join_all();
  sign_in(kAccount, kPassword);
  EXPECT_TRUE(session_.is_mobile_active());
  // The log was not cleared, but the same check was false before the logoff, so a LOGGED_IN found
  // now was raised after it.
  EXPECT_TRUE(signed_in_state_raised());
  session_.logoff();
}

TEST_F(DevserviceRoadsTest, TheRegistrationPageMakesAnAccountWhosePhoneActivatesOnItsFirstBind) {
  // Puts 20 ms between the first bind and the activation. The sign-in below is therefore seen with
  // an inactive phone first, and the wait after it sees the phone come online.
  road_->set_activation_delay(20ms);
  const std::string url = TeCore::web_page_url("/register.php");
  EXPECT_EQ(url, "http://localhost:" + std::to_string(service_->web_port()) + "/register.php");
  const std::string page = fetch("/register.php");
  // back() is the latest request the service has recorded, so it has to be read straight after the
  // fetch, before the sign-in adds requests of its own.
  EXPECT_EQ(service_->requests().back().listener, kilvo::dev::Listener::web);
  EXPECT_EQ(service_->requests().back().path, "/register.php");
  // What "register-ctrl" reads: its binding, the ids, the btnids, the attributes.
  for (const char* part :
       {"behavior: register-ctrl", "id=\"progress\" animation=\"on\"", "id=\"mobile-activating\"",
        "id=\"mobile-activated\" collapsed", "id=\"mobile-timeout\" collapsed",
        "id=\"retry\" btnid=\"801\" collapsed", "id=\"finish\" btnid=\"800\" disabled",
        "type=\"checkbox\" id=\"login\" checked collapsed"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // The matches hold iterators into the searched string, so they stay valid only while `page`
  // lives unchanged. That is why the body is kept in a named string and not searched as a
  // temporary.
  std::smatch phone, pass;
  // [^>]* lets other attributes stand between the id and the value but cannot run past the end of
  // the tag, so the digits found belong to the phone element itself.
  ASSERT_TRUE(std::regex_search(page, phone, std::regex(R"re(id="phone"[^>]*value="(\d+)")re"))) << page;
  ASSERT_TRUE(std::regex_search(page, pass, std::regex(R"re(id="pass" value="(\d+)")re"))) << page;
  const std::string phone_text = phone[1].str(), pass_text = pass[1].str();
  // Widening char by char is enough because the pattern captured digits only, and each digit has
  // the same value as a UTF-16 code unit.
  const std::u16string account(phone_text.begin(), phone_text.end());
  const std::u16string password(pass_text.begin(), pass_text.end());

  sign_in(account, password);
  ASSERT_TRUE(session_.is_logged_in());
  EXPECT_FALSE(session_.is_mobile_active());
  ASSERT_TRUE(eventually([&] { return session_.is_mobile_online(); }));
  EXPECT_EQ(log_.count(Svc::MOBILE_ACTIVATION), 1u);
  session_.logoff();

  const std::string reset = fetch("/reset_password.php");
  EXPECT_NE(reset.find("<form"), std::string::npos) << reset;
  // Another visit registers another account.
  EXPECT_EQ(fetch("/register.php").find(phone_text), std::string::npos);
}

TEST_F(DevserviceRoadsTest, ASpamSmsArrivesWithItsBitAndLandsInTheSpamBox) {
  add_account(kAccount, kPassword);
  sign_in(kAccount, kPassword);
  ASSERT_TRUE(session_.is_logged_in());
  kilvo::dev::Phone& phone = road_->phone(kAccount);
  // The plain message is the control: it goes first, so messages[0] must lack the spam bit and
  // messages[1] must have it.
  phone.receive_sms(u"10086", u"plain");
  phone.receive_spam_sms(u"10690000123", u"you won");
  ASSERT_TRUE(delivered(Svc::MESSAGE_NEW, 2));
  const auto messages = payloads<Message>(Svc::MESSAGE_NEW);
  // Masking with 0x20 compares the spam bit alone, so other bits of notice_value may take any
  // value without failing the test.
  EXPECT_EQ(messages[0].notice_value & 0x20, 0);
  EXPECT_EQ(messages[1].notice_value & 0x20, 0x20);
  EXPECT_EQ(messages[1].body, u"you won");

  std::vector<Message> spam;
  boost::make_shared<Svc::MessageService>(signals_)->searchMessages(u"find:spam", spam, 0);
  // Two messages arrived and one is expected here, so the search must leave the plain one out. The
  // id check below ties the result to the pushed message and not to a copy under another id.
  ASSERT_EQ(spam.size(), 1u);
  EXPECT_EQ(spam[0].id, messages[1].id);
  EXPECT_EQ(spam[0].body, u"you won");
  session_.logoff();
}

TEST_F(DevserviceRoadsTest, ThePhoneStateAtSignInIsWaitingOrClientNotRunning) {
  add_account(kAccount, kPassword);
  // The running phone has to come first, because go_offline() in the second round is not undone.
  // The rounds expect different states, so a state recorded in the first cannot stand in for the
  // one awaited in the second.
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running);
    if (!running) road_->phone(kAccount).go_offline();
    sign_in(kAccount, kPassword);
    const auto expected = running ? session_manager::BIND_WAITING : session_manager::BIND_CLIENT_NOT_RUNNING;
    ASSERT_TRUE(eventually([&] {
      const auto states = phone_states();
      // Accepts the state at any position, since other bind changes may be recorded before or
      // after it.
      return std::find(states.begin(), states.end(), expected) != states.end();
    }));
    session_.logoff();
    threads_->join_all();
  }
}

// One push and its proof. `push` acts on the simulated phone, `action` is the signal to wait for,
// and `check` receives that signal's payload. The checks use boost::any_cast, which throws on any
// other payload type, so a wrong type fails the case as well as a wrong value.
struct push_case {
  const char* what;
  std::function<void(kilvo::dev::Phone&)> push;
  int action;
  std::function<void(const boost::any&)> check;
};

TEST_F(DevserviceRoadsTest, EveryPushKindReachesItsSignal) {
  add_account(kAccount, kPassword);
  kilvo::dev::model::Contact added;
  added.first_name = u"Wei";
  added.last_name = u"Zhang";
  kilvo::dev::model::ContactField mobile;
  mobile.primary_type = 8;
  mobile.secondary_types = {6};
  mobile.value = u"13900000002";
  added.fields.push_back(mobile);
  // Some of these lambdas capture by reference and run only in the loop below, so `added` has to
  // stay alive and unchanged until then.
  const std::vector<push_case> cases = {
      {"mms notice", [](auto& phone) { phone.notify_mms(3); }, Svc::MESSAGE_NOTICE,
       [](const boost::any& value) { EXPECT_EQ(boost::any_cast<int>(value), 3); }},
      {"contact write acknowledged", [](auto& phone) { phone.acknowledge_contact_write(); },
       Svc::ZRP_ACKNOWLEDGED,
       [](const boost::any& value) {
         EXPECT_EQ(boost::any_cast<Svc::SignalManager::ZRP_ACK_CODE>(value), Svc::SignalManager::ZRP_ACK_OK);
       }},
      {"contacts reset", [](auto& phone) { phone.reset_contacts(); }, Svc::CONTACTS_RESET,
       [](const boost::any& value) { EXPECT_EQ(boost::any_cast<int>(value), 0); }},
      {"contacts merged", [](auto& phone) { phone.merge_contacts(4); }, Svc::CONTACTS_MERGED,
       [](const boost::any& value) {
         EXPECT_EQ(boost::any_cast<TeCore::Zrp::ZRPContactMerged>(value).merged_count, 4);
       }},
      {"contact added on the phone", [&](auto& phone) { phone.add_contact(added); }, Svc::CONTACT_ADDED,
       [](const boost::any& value) {
         const auto contact = boost::any_cast<TeCore::Mdl::Contact>(value);
         // The test gives `added` no id, so a positive one shows that an id was assigned on the
         // way.
         EXPECT_GT(contact.id, 0);
         // The name is composed with the last name first: "Wei" and "Zhang" give "Zhang Wei".
         EXPECT_EQ(contact.getDisplayName(), u"Zhang Wei");
         ASSERT_EQ(contact.fields.size(), 1u);
         EXPECT_EQ(contact.fields[0].data.value, u"13900000002");
       }},
      {"contacts deleted on the phone",
       [&](auto& phone) {
         phone.delete_contacts({7, 9});
       },
       Svc::CONTACTS_REMOVED,
       [](const boost::any& value) {
         EXPECT_EQ(boost::any_cast<std::vector<unsigned>>(value), (std::vector<unsigned>{7, 9}));
       }},
      {"client outdated", [](auto& phone) { phone.report_client_outdated(); }, Svc::MOBILE_BIND_CHANGED,
       [](const boost::any& value) {
         EXPECT_EQ(boost::any_cast<session_manager::BIND_STATE>(value),
                   session_manager::BIND_CLIENT_OUTDATED);
       }},
      // Last: the channel stops on it.
      {"signed in elsewhere", [](auto& phone) { phone.sign_in_elsewhere(); }, Svc::SESSION_ABORTED,
       [](const boost::any& value) { EXPECT_EQ(boost::any_cast<int>(value), 0); }},
  };
  sign_in(kAccount, kPassword);
  // The pushes begin only when the phone is online, so the bind change that brought it there is
  // not taken for the effect of a push.
  ASSERT_TRUE(eventually([&] { return session_.is_mobile_online(); }));
  kilvo::dev::Phone& phone = road_->phone(kAccount);
  for (const push_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted before the push because the action may already be in the log: the sign-in raises
    // MOBILE_BIND_CHANGED too. With two entries present, the wait below is for the third.
    const std::size_t before = log_.count(c.action);
    c.push(phone);
    ASSERT_TRUE(delivered(c.action, before + 1));
    const auto all = log_.delivered();
    // Walks from the newest entry back, so the check gets the payload of this push and not that of
    // an earlier signal with the same action.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->action != c.action) continue;
      c.check(it->value);
      break;
    }
  }
  // add_contact() must have reached the account's own address book as well as the client.
  EXPECT_NE(model_->account(kAccount)->address_book.contacts().size(), 0u);
  session_.logoff();
}

TEST_F(DevserviceRoadsTest, TheDemoPhoneReportsSyncAndAnswersSends) {
  add_account(kAccount, kPassword);
  kilvo::dev::DemoPhoneOptions options;
  // An hour between the demo phone's own messages keeps them out of the test's short run.
  options.message_gap_min = options.message_gap_max = 1h;
  options.send_delay_min = options.send_delay_max = 0ms;
  options.sync_step = 5ms;
  options.tick = 5ms;
  // Zero turns random failures off, which the DELIVERED check below relies on. Failures then come
  // only from fail_next_sends() and refuse_sends().
  options.send_fails_one_in = 0;
  options.seed = 7;
  options.status_period = 1h;  // only the report at sign-in comes in time
  // Reads the log anew at each call, so indexes count from the start of the test: 0 and 1 belong
  // to the first send, 2 and 3 to the second, 4 to the refused one.
  const auto statuses = [&] { return payloads<Message>(Svc::MESSAGE_STATUS); };
  // Has to exist before the sign-in, because the synchronisation and status reports awaited below
  // are its answer to that sign-in.
  auto demo = std::make_unique<kilvo::dev::DemoPhone>(*road_, *model_, kAccount, options);
  sign_in(kAccount, kPassword);
  ASSERT_TRUE(session_.is_logged_in());
  // The synchronisation after the sign-in runs to its end.
  ASSERT_TRUE(eventually([&] {
    const auto reports = payloads<TeCore::Zrp::ZRPContactSyncStatus>(Svc::CONTACT_SYNC_STATUS);
    return !reports.empty() && reports.back().status() == TeCore::Zrp::SYNC_FINISHED;
  }));
  // Read without a wait of its own: it relies on the message synchronisation having ended by the
  // time the contact one reports its end.
  const auto message_sync = payloads<TeCore::Zrp::ZRPMsgSyncStatus>(Svc::MESSAGE_SYNC_STATUS);
  ASSERT_FALSE(message_sync.empty());
  EXPECT_EQ(message_sync.back().status(), TeCore::Zrp::SYNC_FINISHED);
  // The phone's levels come with the sign-in, on the 0 to 100 scale.
  ASSERT_TRUE(eventually([&] { return !payloads<TeCore::Mdl::mobile_status>(Svc::MOBILE_STATUS).empty(); }));
  const auto phone = payloads<TeCore::Mdl::mobile_status>(Svc::MOBILE_STATUS).front();
  EXPECT_GE(phone.battery, 15);
  EXPECT_LE(phone.battery, 100);
  EXPECT_GE(phone.signal, 40);
  EXPECT_LE(phone.signal, 100);

  // The phone holds each send until the client has taken its acceptance.
  const auto send_held = [&](std::u16string text, std::size_t statuses_before) {
    // Holding must begin before the send. With a delay of 0 ms the phone's report could otherwise
    // arrive before the acceptance has been checked as the latest status.
    demo->hold_sends();
    boost::make_shared<Svc::MessageService>(signals_)->sendMessage(text, {u"10086"});
    // Both conditions are needed: the acceptance alone does not show that the phone has the send
    // yet, and release_sends() could then find nothing to release.
    ASSERT_TRUE(eventually([&] {
      return statuses().size() == statuses_before + 1 && demo->held_sends() == 1;
    })) << "waited for the acceptance and the phone holding the send";
    EXPECT_EQ(statuses().back().status, Message::STATUS_ACCEPTED);
    EXPECT_EQ(demo->release_sends(), 1u);
    ASSERT_TRUE(eventually([&] { return statuses().size() == statuses_before + 2; }))
        << "waited for the phone's report on the released send";
    // The acceptance and the phone's report must name the same message. For the second send,
    // statuses_before is 2, so entries 2 and 3 are compared.
    EXPECT_EQ(statuses()[statuses_before + 1].id, statuses()[statuses_before].id);
  };
  send_held(u"on my way", 0);
  EXPECT_EQ(statuses()[1].status, Message::STATUS_DELIVERED);

  // A failure asked of the phone returns the next send.
  demo->fail_next_sends(1);
  send_held(u"again", 2);
  EXPECT_EQ(statuses()[3].status, Message::STATUS_FAILED);
  EXPECT_EQ(model_->account(kAccount)->messages.message(statuses()[3].id)->status, 2);

  // Refused sends fail at once and store nothing.
  road_->phone(kAccount).refuse_sends(true);
  const std::size_t stored = model_->account(kAccount)->messages.messages().size();
  boost::make_shared<Svc::MessageService>(signals_)->sendMessage(u"refused", {u"10086"});
  // No wait here: the failure must be recorded when sendMessage() returns. Two sends with two
  // statuses each plus this one make five, so a refused send gets no acceptance.
  ASSERT_EQ(statuses().size(), 5u);
  EXPECT_EQ(statuses()[4].status, Message::STATUS_FAILED);
  EXPECT_EQ(model_->account(kAccount)->messages.messages().size(), stored);
  // The demo phone was built on the road and the model, so it is destroyed while both still exist.
  demo.reset();
  session_.logoff();
}

// A sign-in fetches the address book, and the end of the phone's
// synchronisation fetches it once more (it may have brought contacts no push
// announced), whatever its steps; a change the phone reports is fetched too;
// a sign-out keeps none of it.
TEST_F(DevserviceRoadsTest, ASignInAndTheEndOfThePhonesSyncEachFetchTheAddressBook) {
  add_account(kAccount, kPassword);
  // Written straight into the model before the sign-in, with no push to announce it, so the client
  // can learn of this contact only by fetching the book.
  model_->change(kAccount, [](kilvo::dev::model::Account& account) {
    account.address_book.put_contact({5,
                                      u"Li",
                                      u"Lei",
                                      u"Li Lei",
                                      u"li lei",
                                      {{0, kilvo::dev::model::kFieldTelephone, {6}, u"", u"13900000005"}}});
  });
  // The call is static, so the contact data is shared beyond one service object. Clearing it keeps
  // a book left by an earlier test from answering the lookups here.
  Svc::ContactService::forget_data();
  kilvo::dev::DemoPhoneOptions options;
  options.message_gap_min = options.message_gap_max = 1h;
  options.sync_step = 5ms;
  options.tick = 5ms;
  options.status_period = 1h;
  auto demo = std::make_unique<kilvo::dev::DemoPhone>(*road_, *model_, kAccount, options);
  // Counts over all requests since the start of the test; the comparison adds 0 or 1 for each. The
  // expected totals below therefore grow with every sign-in.
  const auto book_pages = [&] {
    std::size_t count = 0;
    for (const auto& request : service_->requests()) count += request.path == "/fetch_data.php";
    return count;
  };
  const auto syncs_finished = [&] {
    std::size_t count = 0;
    for (const auto& report : payloads<TeCore::Zrp::ZRPContactSyncStatus>(Svc::CONTACT_SYNC_STATUS))
      count += report.status() == TeCore::Zrp::SYNC_FINISHED;
    return count;
  };
  const auto name_of = [&](const std::u16string& number) {
    TeCore::Mdl::Contact contact;
    boost::make_shared<Svc::ContactService>(signals_)->getContactByFieldContent(contact, number);
    return contact.display_name;
  };
  for (std::size_t sign_in_count = 1; sign_in_count <= 2; ++sign_in_count) {
    SCOPED_TRACE(sign_in_count);
    sign_in(kAccount, kPassword);
    ASSERT_TRUE(eventually([&] { return syncs_finished() == sign_in_count; }))
        << "the phone's contact synchronisation never finished";
    // The lists read names after the report, as the main page does.
    EXPECT_EQ(name_of(u"13900000005"), u"Li Lei");
    // One fetch for the sign-in and one for the end of the synchronisation: 2 after the first
    // round, 4 after the second. A further fetch, caused by a step or by the name lookup, would
    // break the equality.
    EXPECT_EQ(book_pages(), 2 * sign_in_count);
    session_.logoff();
    threads_->join_all();
    ASSERT_TRUE(eventually([&] { return !session_.is_logged_in(); }));
  }
  TeCore::Mdl::Contact kept;
  Svc::ContactService::peek_contact_by_number(kept, u"13900000005");
  // The contact stored above has id 5, so anything but 0 here means that the lookup still found it
  // after the sign-out.
  EXPECT_EQ(kept.id, 0) << "the signed-out account's book was kept";

  // A change the phone reports is fetched.
  sign_in(kAccount, kPassword);
  ASSERT_TRUE(eventually([&] { return syncs_finished() == 3; }));
  EXPECT_EQ(name_of(u"13900000005"), u"Li Lei");
  // Keeps id 5 and the number and changes only the names, so the lookup by number shows whether
  // the old entry was replaced.
  kilvo::dev::model::Contact renamed{
      5,          u"Li",      u"Ming",
      u"Li Ming", u"li ming", {{0, kilvo::dev::model::kFieldTelephone, {6}, u"", u"13900000005"}}};
  // The model changes before the phone reports it, because the report makes the client fetch the
  // book and the new name must be there by then.
  model_->change(kAccount,
                 [&](kilvo::dev::model::Account& account) { account.address_book.put_contact(renamed); });
  road_->phone(kAccount).change_contact(renamed);
  ASSERT_TRUE(delivered(Svc::CONTACT_UPDATED)) << "the phone's change never arrived";
  EXPECT_EQ(name_of(u"13900000005"), u"Li Ming");
  // Three sign-ins with two fetches each, plus one for the reported change, make seven.
  EXPECT_EQ(book_pages(), 7u);
  demo.reset();
  session_.logoff();
}

}  // namespace
}  // namespace push_test
