// The conversation window (page 1004) over a conversation of 200 messages
// on the service simulator, the real core reading the page. Measured: the
// window opened, from the page request through the reply's bytes and the
// core's reader to the bubbles painted; one incoming message added to the
// 200 bubbles and painted; and the heap one such window holds.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/gui_task_queue.h"
#include "conversation/thread_ctrl.h"
#include "conversation/thread_view.h"
#include "devservice/reply.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "tecore/model/number_key.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"
#include "testing/gui_bench.h"
#include "views/dialog_wnd.h"

namespace {

using TeCore::Mdl::Message;

constexpr int kMessages = 200;
constexpr int kWidth = 420;
constexpr int kHeight = 640;
constexpr char16_t kPeer[] = u"13912345678";

// The reply of "/loadMessages.php" with 200 messages over 20 days, rows as
// [id, thread, type, aux, body, number, direction, read, time, time2, status].
std::u16string two_hundred() {
  std::string json = "{\"data\":[";
  for (int i = 0; i < kMessages; ++i) {
    const std::string time = std::to_string(1700000000 + i * 8640);
    if (i > 0) json += ",";
    json += "[" + std::to_string(1000 + i) + ",77,0,\"\",\"第" + std::to_string(i) +
            "条 see http://example.com/?a=1&b=2 明天见\",\"13912345678\"," +
            std::to_string(i % 3 == 0 ? 1 : 0) + ",1," + time + "," + time + ",1]";
  }
  return TeCore::utf8_to_utf16(json + "]}");
}

class Scene {
 public:
  static Scene& get() {
    static Scene scene;
    return scene;
  }

  void settle() { bench.pump_until_idle(); }

  engine::page::PageView& page() { return bench.page(window->window()); }

  void open() {
    window = std::make_unique<TeGui::dialog_wnd<TeGui::thread_view>>(bench.windows());
    window->create(0, {0, 0, kWidth, kHeight});
    window->view()->set_target({77, TeCore::Mdl::number_key(kPeer), kPeer, u"", 0, false});
    settle();
    paint();
  }
  void close() {
    window.reset();
    settle();
  }

  void paint() {
    engine::page::PageView& view = page();
    view.layout().update();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(view.layout(), cr, {0, 0, kWidth, kHeight});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  std::size_t bubbles() {
    return engine::css::select_all(page().root(), "#message-view-panel > .message").size();
  }

  TeGui::testing::GuiBench bench;
  std::unique_ptr<TeGui::dialog_wnd<TeGui::thread_view>> window;

 private:
  Scene() {
    engine::testing::pin_test_fonts();
    bench.core().open_session();
    bench.core().service().set_path_reply("/loadMessages.php", kilvo::dev::Reply::utf16(two_hundred()));
  }
};

void BM_OpenTwoHundredToPaint(benchmark::State& state) {
  Scene& scene = Scene::get();
  for (auto _ : state) {
    scene.open();
    state.PauseTiming();
    if (scene.bubbles() != kMessages) state.SkipWithError("not every bubble was shown");
    scene.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTwoHundredToPaint)->Unit(benchmark::kMillisecond);

// Signal 20 for the peer, on the GUI thread as the signal queue delivers it:
// the bubble is added, the page laid out again and painted.
void BM_IncomingIntoTwoHundred(benchmark::State& state) {
  Scene& scene = Scene::get();
  scene.open();
  Message incoming;
  incoming.number = kPeer;
  incoming.thread_id = 77;
  incoming.read = true;
  incoming.body = u"晚上一起吃饭吗？ http://example.com/menu";
  incoming.time = 1700000000 + kMessages * 8640;
  int id = 5000;
  for (auto _ : state) {
    incoming.id = ++id;
    scene.window->view()->on_message_signal(TeCore::Svc::MESSAGE_NEW, incoming);
    scene.settle();
    scene.paint();
    state.PauseTiming();
    engine::css::select_all(scene.page().root(), "#message-view-panel > .message").back().remove();
    scene.paint();
    state.ResumeTiming();
  }
  scene.close();
}
BENCHMARK(BM_IncomingIntoTwoHundred)->Unit(benchmark::kMillisecond);

// The heap an open window of 200 bubbles holds (page, layout, bubbles).
void BM_MemoryOfAWindowOfTwoHundred(benchmark::State& state) {
  Scene& scene = Scene::get();
  double held = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    scene.open();
    const std::size_t after = mallinfo2().uordblks;
    held = static_cast<double>(after - before);
    state.PauseTiming();
    scene.close();
    state.ResumeTiming();
  }
  state.counters["heap_kib"] = held / 1024.0;
}
BENCHMARK(BM_MemoryOfAWindowOfTwoHundred)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
