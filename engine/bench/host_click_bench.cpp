// From a synthetic click on a row of a 300-element page to the end of the
// repaint it causes, in a real GTK window (run under scripts/with-xvfb.sh).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>

#include "engine/css/selection.h"
#include "engine/events/event_handler.h"
#include "engine/host/gtk/gtk_loop.h"
#include "engine/host/gtk/gtk_window_host.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace {

using namespace engine;

std::string page_of_300_elements() {
  std::string html =
      "<html><head><style>.row{height:4px;padding:1px} .row.sel{background:#ccddee} "
      "span{color:#333} b{color:#900}</style></head><body>";
  for (int i = 0; i < 100; ++i) html += "<div .row><span>name " + std::to_string(i) + "</span><b>*</b></div>";
  return html + "</body></html>";
}

// Toggles the selection class of the row that was released on.
struct Selector : events::EventHandler {
  bool on_mouse(const dom::Element& self, events::MouseEvent& e) override {
    if (e.sinking() || e.cmd != events::kMouseUp) return false;
    dom::Element row = css::closest(e.target, ".row");
    if (!row || row.parent() != self) return false;
    std::string cls = row.attribute("class");
    row.set_attribute("class", cls == "row" ? "row sel" : "row");
    return true;
  }
};

void BM_ClickToRepaint(benchmark::State& state) {
  g_setenv("GDK_CORE_DEVICE_EVENTS", "1", TRUE);  // simulated input arrives as core events
  if (!host::init_gtk_on_x11()) {
    state.SkipWithError("no X display");
    return;
  }
  host::GtkLoop loop;
  dom::Resources resources;
  host::GtkWindowHost windows(loop, resources);
  host::WindowId w = windows.create({0, "bench", {20, 20, 400, 680}, {}, {}, {}, nullptr});
  page::PageView& view = *windows.page(w);
  view.load_html(page_of_300_elements());
  Selector selector;
  dom::Element body = css::select_first(view.root(), "body");
  view.attach_handler(body, &selector, events::kMouseGroup);
  windows.show(w, host::ShowState::normal);
  while (windows.paint_count(w) == 0) g_main_context_iteration(nullptr, TRUE);

  GdkWindow* window = gtk_widget_get_window(windows.drawing_area(w));
  auto rows = css::select_all(view.root(), ".row");
  std::size_t i = 0;
  for (auto _ : state) {
    // A user's clicks are further apart than one frame: let GTK's frame
    // clock go idle first, so that the figure is the click's own latency
    // rather than the wait for the next frame slot.
    state.PauseTiming();
    g_usleep(20000);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    state.ResumeTiming();
    auto box = view.layout().box(rows[i++ % rows.size()]).value();
    std::size_t painted = windows.paint_count(w);
    int x = box.x + 5, y = box.y + box.height / 2;
    gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
    while (windows.paint_count(w) == painted) g_main_context_iteration(nullptr, TRUE);
  }
  view.detach_handler(body, &selector);
}
BENCHMARK(BM_ClickToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
