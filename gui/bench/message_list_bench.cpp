// The message list of page 1001 over a big mailbox: 4,100 conversations
// and 53,000 messages (make_demo.py --big) on the GUI bench's service
// simulator, the real core reading its pages. Measured: a page of 50 conversations from the reply's bytes to
// the rows painted, one scroll step of the windowed list holding 1,000 rows (restyle and relayout included),
// and the pointer moving between rows.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/core_links.h"
#include "base/gui_task_queue.h"
#include "devservice/model/model_file.h"
#include "devservice/reply.h"
#include "devservice/service.h"
#include "engine/css/selection.h"
#include "engine/events/event_types.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "messages/message_ctrl.h"
#include "tecore/services/message_service.h"
#include "tecore/settings/globals.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/reply_holder.h"
#include "tecore/transport/request_endpoint.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/session_source.h"
#include "testing/gui_bench.h"

namespace {

namespace model = kilvo::dev::model;
using engine::dom::Element;

constexpr int kWidth = 420;
constexpr int kHeight = 640;

class FixedSession : public TeCore::Zrp::SessionSource {
 public:
  std::string get_session_id() const override { return "S1"; }
  unsigned next_transaction_id() override { return 1; }
  unsigned get_ack_trans_id() const override { return 0; }
};

// The big mailbox made by `devservice/data/make_demo.py --big`, named by
// KILVO_BIG_DEMO (scripts/bench.sh makes it once).
std::string big_demo_file() {
  const char* file = std::getenv("KILVO_BIG_DEMO");
  return file ? file : "";
}

// One simulator, one page 1001 and one session for every benchmark.
class Scene {
 public:
  static Scene& get() {
    static Scene scene;
    return scene;
  }

  // Runs until no page request is under way and the loop is idle.
  void settle() { bench.pump_until_idle(); }

  void paint() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(bench.page().view().layout(), cr, {0, 0, kWidth, kHeight});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  FixedSession session;
  TeGui::testing::GuiBench bench;
  bool ready = false;

 private:
  Scene() {
    engine::testing::pin_test_fonts();
    TeCore::Zrp::set_session_source(&session);
    const std::string file = big_demo_file();
    if (file.empty() || !std::filesystem::exists(file)) return;
    kilvo::dev::model::Model& model = bench.core().model();
    model::load_model_file(model, file);
    for (const auto& name : model.account_names())
      model.change(name, [](model::Account& account) { account.session_id = "S1"; });
    ready = true;
    TeGui::core().settings->set_delta(50);
    bench.page().view().layout().set_viewport({kWidth, kHeight});
    bench.load_page(1001);
    settle();
  }
};

// The whole road of a click on "all": the simulator builds the page from its
// store and sends it over loopback, the core reads it, the list shows it and
// the window is painted.
bool missing(benchmark::State& state, const Scene& scene) {
  if (!scene.ready) state.SkipWithError("KILVO_BIG_DEMO does not name make_demo.py --big's file");
  return !scene.ready;
}

void BM_PageOfFiftyFromClickToPaint(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (missing(state, scene)) return;
  TeGui::core().settings->set_delta(50);
  for (auto _ : state) {
    scene.bench.click("button[btnid=\"16\"][value=\"1\"]");
    scene.settle();
    scene.bench.page().view().layout().update();
    scene.paint();
  }
}
BENCHMARK(BM_PageOfFiftyFromClickToPaint)->Unit(benchmark::kMillisecond);

// From the page reply's bytes to the rows painted: the reply the simulator
// made for the first page of 50 conversations is taken once and scripted
// back, so that what is measured is its sending over loopback, the core
// reading it and naming the threads, the list showing the rows and the
// paint, not the simulator building the page from its store.
void BM_PageOfFiftyReplyToPaint(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (missing(state, scene)) return;
  TeGui::core().settings->set_delta(50);
  kilvo::dev::Service& service = scene.bench.core().service();
  TeCore::reply_holder reply;
  TeCore::post_query_request(
      {"127.0.0.1", std::to_string(service.query_port()), "/loadThreads.php?ssid=S1&page=0&delta=50"}, reply);
  for (auto _ : state) {
    service.push_path_reply("/loadThreads.php", kilvo::dev::Reply::octets(reply.body));
    scene.bench.click("button[btnid=\"16\"][value=\"1\"]");
    scene.settle();
    scene.bench.page().view().layout().update();
    scene.paint();
  }
  state.counters["reply_bytes"] = static_cast<double>(reply.body.size());
}
BENCHMARK(BM_PageOfFiftyReplyToPaint)->Unit(benchmark::kMillisecond);

// The part of the above that is not the client's list: the simulator's page
// and the core reading it, on the calling thread.
void BM_PageOfFiftyServiceAndReader(benchmark::State& state) {
  if (missing(state, Scene::get())) return;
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
  if (missing(state, scene)) return;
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
  if (missing(state, scene)) return;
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
