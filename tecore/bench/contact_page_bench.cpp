// The contacts page of a large address book: 5,000 contacts with 4 fields
// each (two phones, an address and a company) and ten groups of 50, from the
// UTF-16LE reply bytes to the caches a read answers from. Goal: under 50 ms.
// Run: build/tecore/bench/tecore_contact_page_bench

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_service.h"
#include "devservice/model/address_book.h"
#include "devservice/service.h"
#include "services/contact_page.h"
#include "services/query_page.h"
#include "tecore/services/contact_service.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/service_settings.h"
#include "tecore/zrp/session_source.h"

namespace {

namespace model = kilvo::dev::model;
using TeCore::Svc::ContactService;

constexpr int kContacts = 5000;

const char16_t* const kFamily[] = {u"张", u"王", u"李", u"赵", u"刘", u"陈", u"Smith", u"Brown"};
const char16_t* const kFamilyPinyin[] = {u"zhang", u"wang", u"li",    u"zhao",
                                         u"liu",   u"chen", u"smith", u"brown"};
const char16_t* const kGiven[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"Anna", u"John"};
const char16_t* const kGivenPinyin[] = {u"wei", u"fang", u"na", u"min", u"jing", u"li", u"anna", u"john"};

std::u16string number(int n) {
  std::u16string text = u"+86139";
  const std::string digits = std::to_string(10000000 + n);
  text.append(digits.begin(), digits.end());
  return text;
}

model::AddressBook make_book() {
  model::AddressBook book;
  for (int i = 1; i <= kContacts; ++i) {
    const int f = i % 8;
    const int g = (i / 8) % 8;
    model::Contact contact{i,
                           kFamily[f],
                           kGiven[g],
                           std::u16string(kFamily[f]) + kGiven[g],
                           std::u16string(kFamilyPinyin[f]) + u" " + kGivenPinyin[g],
                           {}};
    contact.fields.push_back({0, model::kFieldTelephone, {6}, u"", number(i)});
    contact.fields.push_back({0, model::kFieldTelephone, {1}, u"", number(i + kContacts)});
    contact.fields.push_back({0,
                              model::kFieldAddress,
                              {0},
                              u"",
                              model::pack_address(u"长安街1号", u"100000", u"北京", u"", u"中国")});
    contact.fields.push_back({0, model::kFieldCompany, {}, u"", model::pack_company(u"Acme", u"工程师")});
    book.put_contact(contact);
  }
  // Ten groups of 50: the groups part lists its members in full again.
  for (int g = 1; g <= 10; ++g) {
    model::Group group{g, u"group", {}};
    for (int i = g; i <= 500; i += 10) group.members.insert(i);
    book.put_group(group);
  }
  return book;
}

// The page's body bytes, exactly as the client receives them.
std::string page_bytes(const TeCore::service_settings& settings) {
  TeCore::reply_holder reply;
  TeCore::post_query_request(
      TeCore::request_endpoint(settings.host, settings.query_port, "/fetch_data.php?ssid=S1&flag=7"), reply);
  return reply.body;
}

// Reply bytes to new caches, then the swap under the contact lock.
void BM_ReadContactsPage(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    TeCore::Svc::contact_page page;
    if (!TeCore::Svc::read_contact_page(std::string_view(bytes), 7, page))
      state.SkipWithError("unreadable page");
    boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
    ContactService::m_contacts.swap(page.contacts);
    ContactService::m_no_contact_id.swap(page.phone_index);
    ContactService::m_group_contact.swap(page.members);
    ContactService::m_groups.swap(page.groups);
  }
  state.counters["contacts"] = static_cast<double>(ContactService::m_contacts.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The whole refresh as a read runs it: the request on loopback included.
void BM_RefreshOverLoopback(benchmark::State& state) {
  auto reads = boost::make_shared<ContactService>();
  for (auto _ : state) {
    ContactService::invalid_data();
    TeCore::Mdl::Contact contact;
    reads->getContactById(contact, kContacts);
    if (contact.id != kContacts) state.SkipWithError("contact missing");
  }
}

// The contact lists' shared book made from the filled caches: what the
// first list read after a change of the address book adds.
void BM_MakeContactBook(benchmark::State& state, const std::string& bytes) {
  TeCore::Svc::contact_page page;
  if (!TeCore::Svc::read_contact_page(std::string_view(bytes), 7, page))
    state.SkipWithError("unreadable page");
  for (auto _ : state) {
    auto book = TeCore::Svc::make_contact_book(page.contacts, page.members, page.groups);
    benchmark::DoNotOptimize(book.get());
  }
  state.counters["contacts"] = static_cast<double>(page.contacts.size());
}

}  // namespace

int main(int argc, char** argv) {
  bench_service::FixedSession session;
  TeCore::Zrp::set_session_source(&session);
  kilvo::dev::Service service;
  model::Account account;
  account.address_book = make_book();
  const TeCore::service_settings settings = bench_service::serve(service, std::move(account));

  const std::string bytes = page_bytes(settings);
  if (const char* dump = std::getenv("CONTACT_PAGE_DUMP")) std::ofstream(dump, std::ios::binary) << bytes;
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("ReadContactsPage/5000x4", BM_ReadContactsPage, bytes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RefreshOverLoopback/5000x4", BM_RefreshOverLoopback)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MakeContactBook/5000x4", BM_MakeContactBook, bytes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TeCore::Zrp::set_session_source(nullptr);
  return 0;
}
