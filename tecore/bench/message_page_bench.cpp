// One conversation page of 100 rows and one mailbox page of 500 messages, from
// the service's UTF-16LE reply to records with names filled from an address
// book of 5,000 contacts. Goal: under 10 ms each. The pages come from the
// simulator on loopback, so the figures include one local HTTP exchange.
// Run: build/tecore/bench/tecore_message_page_bench

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <string>

#include "bench_service.h"
#include "devservice/service.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/transport/service_settings.h"
#include "tecore/zrp/session_source.h"

namespace {

namespace model = kilvo::dev::model;
using TeCore::Svc::ContactService;
using TeCore::Svc::MessageService;

constexpr int kContacts = 5000;

std::u16string number(int n) {
  const std::string digits = std::to_string(13900000000LL + n);
  return u"+86" + std::u16string(digits.begin(), digits.end());
}

// The contact caches filled and up to date, so that name lookups never fetch.
void fill_contact_cache() {
  boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
  for (int id = 1; id <= kContacts; ++id) {
    TeCore::Mdl::Contact contact;
    contact.id = id;
    contact.display_name = u"联系人" + std::u16string(1, static_cast<char16_t>(0x4E00 + id % 500));
    contact.pinyin = u"lian xi ren";
    for (int f = 0; f < 4; ++f) {
      TeCore::Mdl::ContactField field;
      field.id = id * 4 + f;
      field.data.primary_type = f < 2 ? 8 : 9;
      field.data.value = f < 2 ? number(id * 2 + f) : u"someone@example.com";
      contact.fields.push_back(field);
    }
    ContactService::m_no_contact_id[number(id * 2).substr(3)] = id;
    ContactService::m_contacts[id] = std::move(contact);
  }
  ContactService::m_contacts_is_valid = ContactService::m_group_contact_is_valid =
      ContactService::m_groups_is_valid = true;
}

model::MessageStore make_store() {
  model::MessageStore store;
  for (int i = 0; i < 2000; ++i) {
    model::StoredMessage message;
    message.number = number((i % 100) * 2 * 40 + 2);  // 100 conversations, most with a contact
    message.body = u"晚上一起吃饭吧 🍜 see https://example.com/" +
                   std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    message.direction = i % 2;
    message.read = i % 3 != 0;
    message.time = message.time2 = 1700000000 + i;
    store.put(message);
  }
  return store;
}

void BM_ConversationPage(benchmark::State& state) {
  auto messages = boost::make_shared<MessageService>();
  std::size_t rows = 0;
  messages->on_success = [&](boost::any page) {
    rows = boost::any_cast<TeCore::Svc::page_thread>(page).data.size();
  };
  for (auto _ : state) messages->getThreads(0, 100);
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_MessagesPage(benchmark::State& state) {
  auto messages = boost::make_shared<MessageService>();
  std::size_t rows = 0;
  messages->on_success = [&](boost::any page) {
    rows = boost::any_cast<TeCore::Svc::page_message>(page).data.size();
  };
  for (auto _ : state) messages->loadMessages(TeCore::Svc::VIEW_ALL, 0, 500);
  state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

int main(int argc, char** argv) {
  bench_service::FixedSession session;
  TeCore::Zrp::set_session_source(&session);
  kilvo::dev::Service service;
  model::Account account;
  account.messages = make_store();
  bench_service::serve(service, std::move(account));
  fill_contact_cache();

  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("ConversationPage/100", BM_ConversationPage)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MessagesPage/500", BM_MessagesPage)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TeCore::Zrp::set_session_source(nullptr);
  return 0;
}
