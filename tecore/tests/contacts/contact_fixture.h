/*
 * Starts a service simulator for each test and points the client's settings at its ports on the
 * local machine. The simulator finds the address book by the session id in the request, so
 * TestSession and the account must carry the same one. Caches, settings and session source are
 * shared by the whole process, which is why they are set before a test and put back after it. The
 * helpers look at both ends: the requests the simulator logged, and the cache's flags and contacts
 * under its mutex.
 */
#pragma once
// The contact cache against the service simulator's address book: a session
// "S1" whose account holds a few contacts and groups, the query pages on the
// simulator's port, and caches emptied and out of date before each test.

#include <gtest/gtest.h>

#include <boost/thread/locks.hpp>
#include <string>
#include <vector>

#include "devservice/model/address_book.h"
#include "devservice/service.h"
#include "tecore/services/contact_service.h"
#include "tecore/transport/service_settings.h"
#include "tecore/zrp/session_source.h"

namespace contacts_test {

namespace model = kilvo::dev::model;
using TeCore::Svc::ContactService;

// Registers itself for as long as it lives, so only one may exist at a time; a second would
// replace the first and clear the source when destroyed.
class TestSession : public TeCore::Zrp::SessionSource {
 public:
  TestSession() { TeCore::Zrp::set_session_source(this); }
  ~TestSession() override { TeCore::Zrp::set_session_source(nullptr); }
  std::string get_session_id() const override { return session_id; }
  unsigned next_transaction_id() override { return 1; }
  unsigned get_ack_trans_id() const override { return 0; }
  std::string session_id = "S1";
};

inline model::ContactField phone(std::u16string number) {
  return {0, model::kFieldTelephone, {6}, u"", std::move(number)};
}

class ContactCacheTest : public ::testing::Test {
 protected:
  // The ports are read from the running simulator instead of being fixed. Query and exchange
  // limits differ, so a test can tell which of them ended a wait.
  void SetUp() override {
    reset_caches();
    TeCore::service_settings settings;
    settings.host = "127.0.0.1";
    settings.query_port = std::to_string(service.query_port());
    settings.zrp_port = std::to_string(service.zrp_port());
    settings.connect_timeout = std::chrono::seconds(10);
    settings.exchange_timeout = std::chrono::seconds(30);
    settings.query_timeout = std::chrono::seconds(20);
    TeCore::set_service_settings(settings);
    model::Account account;
    account.name = u"alice";
    account.session_id = "S1";
    fill(account.address_book);
    service.model().put_account(std::move(account));
  }

  void TearDown() override {
    // The service stops before the caches are emptied, so it cannot answer another page after
    // that.
    service.stop();
    reset_caches();
    TeCore::set_service_settings(TeCore::service_settings());
  }

  static void reset_caches() { ContactService::forget_data(); }

  // Three contacts (ids 1 to 3; 3 and 1 share a number written two ways) and
  // two groups.
  static void fill(model::AddressBook& book) {
    // Order by pinyin is 2, 1, 3 (li lei, wang fang, zhang wei), which differs from order by id,
    // so a missing sort is noticed.
    book.put_contact({1, u"王", u"芳", u"王芳", u"wang fang", {phone(u"+8613900000001")}});
    book.put_contact({2, u"Li", u"Lei", u"Li Lei", u"li lei", {phone(u"13800000002")}});
    // The second number carries the filler "u0000" between 139 and 1234, and lookups must find it
    // as 1391234.
    model::Contact zhang{3,       u"张",        u"伟",
                         u"张伟", u"zhang wei", {phone(u"13900000001"), phone(u"139u00001234")}};
    zhang.fields.push_back({0,
                            model::kFieldAddress,
                            {0},
                            u"",
                            model::pack_address(u"长安街1号", u"100000", u"北京", u"", u"中国")});
    zhang.fields.push_back({0, model::kFieldCompany, {}, u"", model::pack_company(u"Acme", u"工程师")});
    book.put_contact(zhang);
    book.put_group({10, u"家人", {1, 3}});
    book.put_group({11, u"同事", {}});
  }

  // Query strings of the contacts pages asked for so far.
  std::vector<std::string> page_requests() const {
    std::vector<std::string> targets;
    for (const auto& request : service.requests()) {
      // Cutting the path off the target leaves the query with its question mark, such as
      // "?ssid=S1&flag=7".
      if (request.path == "/fetch_data.php") targets.push_back(request.target.substr(request.path.size()));
    }
    return targets;
  }

  static bool flags_valid() {
    boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
    // False means that at least one part is out of date, not that they all are.
    return ContactService::m_contacts_is_valid && ContactService::m_group_contact_is_valid &&
           ContactService::m_groups_is_valid;
  }

  static std::size_t cached_contacts() {
    boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
    return ContactService::m_contacts.size();
  }

  TestSession session;
  kilvo::dev::Service service;
};

}  // namespace contacts_test
