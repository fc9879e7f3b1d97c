// Where an element of a page sits in a window of a given size, for the
// desktop tests: prints "x y", the centre of its box in the window's client
// area. The page is laid out by the engine with the fonts of the desktop,
// the demo account signed in and the message list loaded, so that a test
// clicks where the page puts things instead of at fixed coordinates.
//
//   layout_probe <page id> <width> <height> <selector>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/gui_task_queue.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "messages/message_ctrl.h"
#include "testing/gui_bench.h"

namespace {

bool idle() {
  return TeGui::message_ctrl::requests_under_way() == 0 && TeGui::gui_task_queue::instance().empty();
}

void settle(TeGui::testing::GuiBench& bench) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    bench.pump();
    if (idle()) {
      bench.pump();
      if (idle()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: layout_probe <page id> <width> <height> <selector>\n");
    return 2;
  }
  int x = 0, y = 0;
  bool found = false;
  {
    TeGui::testing::GuiBench bench;
    bench.core().open_session();
    auto& layout = bench.page().view().layout();
    layout.set_viewport({std::atoi(argv[2]), std::atoi(argv[3])});
    if (!bench.load_page(std::atoi(argv[1]))) return 1;
    settle(bench);
    layout.update();
    const auto element = engine::css::select_first(bench.page().root(), argv[4]);
    if (element.is_valid()) {
      if (const auto box = layout.box(element)) {
        x = box->x + box->width / 2;
        y = box->y + box->height / 2;
        found = true;
      }
    }
  }
  if (!found) {
    std::fprintf(stderr, "layout_probe: no box for %s\n", argv[4]);
    return 1;
  }
  std::printf("%d %d\n", x, y);
  return 0;
}
