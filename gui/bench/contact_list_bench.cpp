// The contacts manager's list (page 1002) and the compose page's pick list
// (page 1003) over an address book of 5,000 contacts on the GUI bench's
// service simulator, the real core reading it. Measured: opening the
// manager's page until its rows are painted (the core's copy of the address
// book already read), one search of the manager's search box (the text that
// the box hands over after its pause: match, rows, layout, paint), and one
// search of the pick list under the recipients box.
// Then the contacts panel of the main page (page 1001) over the big address
// book of `make_demo.py --big` (5,000 contacts in 60 groups, named by
// KILVO_BIG_DEMO): the grouped view from the core's copy to painted rows
// (with the core's shared view of that copy kept, and made anew after a
// change), a switch between the three modes, and one search keystroke.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <boost/thread/locks.hpp>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/gui_task_queue.h"
#include "contacts/contact_ctrl.h"
#include "contacts/contact_group_ctrl.h"
#include "devservice/model/model_file.h"
#include "devservice/service.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "tecore/services/contact_service.h"
#include "tecore/settings/globals.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/session_source.h"
#include "testing/gui_bench.h"

namespace {

namespace model = kilvo::dev::model;
using engine::dom::Element;

constexpr int kContacts = 5000;
constexpr int kWidth = 600;
constexpr int kHeight = 700;

class FixedSession : public TeCore::Zrp::SessionSource {
 public:
  std::string get_session_id() const override { return id; }
  unsigned next_transaction_id() override { return 1; }
  unsigned get_ack_trans_id() const override { return 0; }
  std::string id = "S1";
};

// 5,000 contacts from 20 family names and 25 given names, each with a
// mobile number and every third with a home number too.
model::Account big_book() {
  static const char16_t* const kFamily[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄",
                                            u"赵", u"吴", u"周", u"徐", u"孙", u"马", u"朱",
                                            u"胡", u"郭", u"何", u"高", u"林", u"罗"};
  static const char* const kFamilySound[] = {"wang", "li",  "zhang", "liu", "chen", "yang", "huang",
                                             "zhao", "wu",  "zhou",  "xu",  "sun",  "ma",   "zhu",
                                             "hu",   "guo", "he",    "gao", "lin",  "luo"};
  static const char16_t* const kGiven[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强", u"磊", u"军",
                                           u"洋", u"勇", u"艳", u"杰", u"娟", u"涛", u"明", u"超", u"秀",
                                           u"霞", u"平", u"刚", u"桂", u"英", u"华", u"玲"};
  static const char* const kGivenSound[] = {
      "wei",  "fang", "na",   "min",  "jing", "li",  "qiang", "lei",  "jun", "yang", "yong", "yan", "jie",
      "juan", "tao",  "ming", "chao", "xiu",  "xia", "ping",  "gang", "gui", "ying", "hua",  "ling"};
  model::Account account;
  account.name = u"bench";
  account.session_id = "S1";
  for (int i = 0; i < kContacts; ++i) {
    model::Contact contact;
    contact.last_name = kFamily[i % 20];
    contact.first_name = kGiven[(i / 20) % 25];
    contact.display_name = contact.last_name + contact.first_name;
    contact.pinyin =
        TeCore::utf8_to_utf16(std::string(kFamilySound[i % 20]) + " " + kGivenSound[(i / 20) % 25]);
    model::ContactField mobile;
    mobile.primary_type = 8;
    mobile.secondary_types = {6};
    mobile.value = u"139" + TeCore::utf8_to_utf16(std::to_string(10000000 + i));
    contact.fields.push_back(mobile);
    if (i % 3 == 0) {
      model::ContactField home = mobile;
      home.secondary_types = {0};
      home.value = u"010" + TeCore::utf8_to_utf16(std::to_string(50000000 + i));
      contact.fields.push_back(home);
    }
    account.address_book.put_contact(contact);
  }
  return account;
}

class Scene {
 public:
  static Scene& get() {
    static Scene scene;
    return scene;
  }

  // Runs the list's start and waits until no load is under way.
  void settle() { bench.pump_until_idle(2); }

  void open_manager() {
    bench.load_page(1002);
    // The list's own box and row height, whatever frame the page gives it.
    Element rows = bench.find("#contact-list [role=list]");
    rows.set_style_attribute("height", "560px");
    rows.set_style_attribute("overflow", "hidden");
    bench.find("#contact-list [role=container] > div").set_style_attribute("height", "24px");
    settle();
  }

  void search(const char* list, const std::u16string& text) {
    bench.page().view().send_event(bench.find(list), TeGui::EV_RESULT_PICKED,
                                   reinterpret_cast<std::uintptr_t>(&text));
    bench.pump();
  }

  void paint() {
    bench.page().view().layout().update();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(bench.page().view().layout(), cr, {0, 0, kWidth, kHeight});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  FixedSession session;
  TeGui::testing::GuiBench bench;

 private:
  Scene() {
    engine::testing::pin_test_fonts();
    TeCore::Zrp::set_session_source(&session);
    bench.core().model().put_account(big_book());
    bench.page().view().layout().set_viewport({kWidth, kHeight});
    open_manager();  // the core reads the address book once
  }
};

void BM_OpenTheManagerWithFiveThousandContacts(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.open_manager();
    scene.paint();
  }
  state.counters["rows"] =
      static_cast<double>(scene.bench.page().find_all("#contact-list [role=option]").size());
}
BENCHMARK(BM_OpenTheManagerWithFiveThousandContacts)->Unit(benchmark::kMillisecond);

void BM_ManagerSearchKeystroke(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.open_manager();
  bool by_name = true;
  for (auto _ : state) {
    // A name (250 matches) and a pinyin prefix, in turn.
    scene.search("#contact-list", by_name ? u"王伟" : u"zhang");
    scene.paint();
    by_name = !by_name;
  }
}
BENCHMARK(BM_ManagerSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_PickListKeystroke(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.bench.load_page(1003);
  scene.settle();
  bool by_name = true;
  for (auto _ : state) {
    scene.search("#contact-editor", by_name ? u"李" : u"13910001");
    scene.paint();
    by_name = !by_name;
  }
}
BENCHMARK(BM_PickListKeystroke)->Unit(benchmark::kMillisecond);

// The main page's contacts panel over the big demo's address book: its
// account gets a session of its own, and the core's copies are dropped so
// that the next read is of that account.
class PanelScene {
 public:
  static PanelScene& get() {
    static PanelScene scene;
    return scene;
  }

  // Runs until no read of the panel is under way and the loop is idle.
  void settle() { bench.pump_until_idle(2); }

  void choose_mode(int mode) {
    bench.click("#contact-ctrl button[btnid=\"20\"][value=\"" + std::to_string(mode) + "\"]");
    settle();
  }

  void search(const std::u16string& text) {
    bench.page().view().send_event(bench.find("#contact-group-list"), TeGui::EV_RESULT_PICKED,
                                   reinterpret_cast<std::uintptr_t>(&text));
    bench.pump();
  }

  void paint() {
    bench.page().view().layout().update();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPanelWidth, kPanelHeight);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(bench.page().view().layout(), cr, {0, 0, kPanelWidth, kPanelHeight});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  std::size_t rows() const {
    return bench.page()
        .find_all("#contact-group-list [role=option],#contact-group-list [role=options]")
        .size();
  }

  TeGui::testing::GuiBench& bench;
  bool ready = false;

 private:
  static constexpr int kPanelWidth = 420;
  static constexpr int kPanelHeight = 640;

  PanelScene() : bench(Scene::get().bench) {
    const char* file = std::getenv("KILVO_BIG_DEMO");
    if (!file || !std::filesystem::exists(file)) return;
    kilvo::dev::model::Model& model = bench.core().model();
    model::load_model_file(model, file);
    model.change(u"demo", [](model::Account& account) { account.session_id = "S2"; });
    Scene::get().session.id = "S2";
    {
      using TeCore::Svc::ContactService;
      boost::lock_guard<boost::mutex> lock(ContactService::m_mutex);
      ContactService::m_contacts_is_valid = false;
      ContactService::m_group_contact_is_valid = false;
      ContactService::m_groups_is_valid = false;
    }
    // Two of the 60 groups open, as a user leaves them.
    bench.core().history().set_expanded_group_ids({1, 2});
    bench.page().view().layout().set_viewport({kPanelWidth, kPanelHeight});
    bench.load_page(1001);
    bench.click(".tab-strip li[panel=contacts]");
    settle();
    ready = rows() > 0;
  }
};

bool panel_missing(benchmark::State& state, const PanelScene& scene) {
  if (!scene.ready) state.SkipWithError("KILVO_BIG_DEMO does not name make_demo.py --big's file");
  return !scene.ready;
}

// Back from another mode to the grouped rows, painted; `before` runs
// untimed first, each time.
template <class Before>
void measure_grouped_view(benchmark::State& state, Before before) {
  PanelScene& scene = PanelScene::get();
  if (panel_missing(state, scene)) return;
  for (auto _ : state) {
    state.PauseTiming();
    scene.choose_mode(2);
    before();
    state.ResumeTiming();
    scene.choose_mode(1);
    scene.paint();
  }
  state.counters["rows"] = static_cast<double>(scene.rows());
}

// From the core's copy of the address book (read once) to the grouped rows
// painted: the panel asks for the groups again, builds its rows and paints.
void BM_PanelGroupedViewFromCache(benchmark::State& state) {
  measure_grouped_view(state, [] {});
}
BENCHMARK(BM_PanelGroupedViewFromCache)->Unit(benchmark::kMillisecond);

// The same after a change of the address book: the core's shared view of
// its copy (contact_book.h) is made anew for the read. Removing a contact
// that is not there changes nothing but drops that view.
void BM_PanelGroupedViewAfterAChange(benchmark::State& state) {
  measure_grouped_view(state, [] { TeCore::Svc::ContactService::delete_data({999999u}); });
}
BENCHMARK(BM_PanelGroupedViewAfterAChange)->Unit(benchmark::kMillisecond);

// The part of the above that is the core's: the grouped copy of the cached
// address book, read on the calling thread.
void BM_PanelGroupedCoreRead(benchmark::State& state) {
  PanelScene& scene = PanelScene::get();
  if (panel_missing(state, scene)) return;
  std::size_t members = 0;
  for (auto _ : state) {
    std::map<int, TeCore::Mdl::Group> groups;
    TeCore::Svc::ContactService().getGroupedContacts(groups);
    members = 0;
    for (const auto& [id, group] : groups) members += group.contacts.size();
    benchmark::DoNotOptimize(members);
  }
  state.counters["members"] = static_cast<double>(members);
}
BENCHMARK(BM_PanelGroupedCoreRead)->Unit(benchmark::kMillisecond);

// One click on a mode radio to painted rows, going round group, frequency
// and recency.
void BM_PanelSwitchMode(benchmark::State& state) {
  PanelScene& scene = PanelScene::get();
  if (panel_missing(state, scene)) return;
  int mode = 1;
  for (auto _ : state) {
    mode = mode % 3 + 1;
    scene.choose_mode(mode);
    scene.paint();
  }
  scene.choose_mode(1);
}
BENCHMARK(BM_PanelSwitchMode)->Unit(benchmark::kMillisecond);

// The text the search box hands over after its pause: match, rows, paint.
void BM_PanelSearchKeystroke(benchmark::State& state) {
  PanelScene& scene = PanelScene::get();
  if (panel_missing(state, scene)) return;
  bool by_name = true;
  std::size_t rows = 0;
  for (auto _ : state) {
    // A family name and a number prefix, in turn.
    scene.search(by_name ? u"王" : u"1390");
    scene.paint();
    by_name = !by_name;
  }
  rows = scene.rows();
  scene.search(u"");
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PanelSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
