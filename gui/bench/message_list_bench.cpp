// The message list of page 1001 over a big mailbox: 4,100 conversations
// and 53,000 messages on the service simulator, the real core reading its
// pages. Measured: a page of 50 conversations from the reply's bytes to the
// rows painted, one scroll step of the windowed list holding 1,000 rows
// (restyle and relayout included), and the pointer moving between rows.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/core_links.h"
#include "app/gui_task_queue.h"
#include "devservice/service.h"
#include "engine/css/selection.h"
#include "engine/events/event_types.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "messages/message_ctrl.h"
#include "tecore/services/message_service.h"
#include "tecore/settings/globals.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/session_source.h"
#include "testing/gui_bench.h"

namespace {

namespace model = kilvo::dev::model;
using engine::dom::Element;

constexpr int kConversations = 4100;
constexpr int kMessages = 53000;
constexpr int kWidth = 420;
constexpr int kHeight = 640;

class FixedSession : public TeCore::Zrp::SessionSource {
 public:
  std::string get_session_id() const override { return "S1"; }
  unsigned next_transaction_id() override { return 1; }
  unsigned get_ack_trans_id() const override { return 0; }
};

// The big mailbox: every conversation gets 12 or 13 messages over a year.
model::Account big_account() {
  model::Account account;
  account.name = u"bench";
  account.session_id = "S1";
  for (int i = 0; i < kMessages; ++i) {
    model::StoredMessage message;
    const int peer = i % kConversations;
    message.number = u"139" + TeCore::utf8_to_utf16(std::to_string(10000000 + peer));
    message.body =
        u"第" + TeCore::utf8_to_utf16(std::to_string(i)) + u"条 see http://example.com/?a=1&b=2 <ok>";
    message.direction = i % 3 == 0 ? 1 : 0;
    message.time = message.time2 = 1700000000 + i * 600;
    message.read = true;
    account.messages.put(message);
  }
  return account;
}

// One simulator, one page 1001 and one session for every benchmark.
class Scene {
 public:
  static Scene& get() {
    static Scene scene;
    return scene;
  }

  // Runs until no page request is under way and the loop is idle.
  void settle() {
    for (;;) {
      bench.pump();
      if (TeGui::message_ctrl::requests_under_way() == 0 && TeGui::gui_task_queue::instance().empty()) {
        bench.pump();
        if (TeGui::message_ctrl::requests_under_way() == 0 && TeGui::gui_task_queue::instance().empty())
          return;
      }
      std::this_thread::yield();
    }
  }

  void paint() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(bench.page().view().layout(), cr, {0, 0, kWidth, kHeight});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  FixedSession session;
  kilvo::dev::Service service;
  TeGui::testing::GuiBench bench;

 private:
  Scene() {
    engine::testing::pin_test_fonts();
    TeCore::Zrp::set_session_source(&session);
    TeCore::service_settings settings;
    settings.host = "127.0.0.1";
    settings.query_port = std::to_string(service.query_port());
    settings.zrp_port = std::to_string(service.zrp_port());
    TeCore::set_service_settings(settings);
    service.model().put_account(big_account());
    TeGui::core().settings->set_delta(50);
    bench.page().view().layout().set_viewport({kWidth, kHeight});
    bench.load_page(1001);
    settle();
  }
};

// The whole road of a click on "all": the simulator builds the page from its
// store and sends it over loopback, the core reads it, the list shows it and
// the window is painted.
void BM_PageOfFiftyFromClickToPaint(benchmark::State& state) {
  Scene& scene = Scene::get();
  TeGui::core().settings->set_delta(50);
  for (auto _ : state) {
    scene.bench.click("button[btnid=\"16\"][value=\"1\"]");
    scene.settle();
    scene.bench.page().view().layout().update();
    scene.paint();
  }
}
BENCHMARK(BM_PageOfFiftyFromClickToPaint)->Unit(benchmark::kMillisecond);

// The part of the above that is not the client's list: the simulator's page
// and the core reading it, on the calling thread.
void BM_PageOfFiftyServiceAndReader(benchmark::State& state) {
  Scene::get();
  for (auto _ : state) {
    auto service = boost::make_shared<TeCore::Svc::MessageService>();
    std::size_t rows = 0;
    service->on_success = [&rows](boost::any value) {
      rows = boost::any_cast<TeCore::Svc::page_thread>(value).data.size();
    };
    service->getThreads(0, 50);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_PageOfFiftyServiceAndReader)->Unit(benchmark::kMillisecond);

void BM_ScrollStepOfAThousandRows(benchmark::State& state) {
  Scene& scene = Scene::get();
  TeGui::core().settings->set_delta(1000);
  scene.bench.click("button[btnid=\"16\"][value=\"1\"]");
  scene.settle();
  Element bar = scene.bench.find("#message-list widget");
  engine::page::PageView& view = scene.bench.page().view();
  bool down = true;
  for (auto _ : state) {
    view.scroll(bar, down ? engine::events::kScrollStepPlus : engine::events::kScrollStepMinus);
    view.layout().update();
    down = !down;
  }
}
BENCHMARK(BM_ScrollStepOfAThousandRows)->Unit(benchmark::kMicrosecond);

void BM_HoverBetweenRows(benchmark::State& state) {
  Scene& scene = Scene::get();
  auto rows = scene.bench.page().find_all("#message-list [role=option]");
  if (rows.size() < 2) {
    state.SkipWithError("no rows");
    return;
  }
  engine::page::PageView& view = scene.bench.page().view();
  std::size_t at = 0;
  for (auto _ : state) {
    at = (at + 1) % 2;
    view.mouse(engine::events::kMouseMove, engine::css::select_first(rows[at], ".message-txt"), 0);
    view.layout().update();
  }
}
BENCHMARK(BM_HoverBetweenRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
