// Where an element of one of the program's pages lies, for the tests that
// drive the program on a real display: the page is laid out headless at the
// window's client size, with the machine's fonts as the program has them,
// signed in to the simulator's demo account and settled (its lists loaded,
// their loading line gone), and the middle of each element's border box is
// printed as "x y" (page coordinates, which are the window's client
// coordinates).
//
//   layout_probe <page id> <width> <height> <selector>...
//
// Exits 1 when an element is missing or has no box.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/gui_task_queue.h"
#include "contacts/contact_ctrl.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "messages/message_ctrl.h"
#include "testing/gui_bench.h"

namespace {

// Runs the page's timers and loads until nothing is under way.
void settle(TeGui::testing::GuiBench& bench) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int quiet = 0;
  while (quiet < 3 && std::chrono::steady_clock::now() < give_up) {
    bench.advance(50);
    bench.pump();
    const bool idle = TeGui::message_ctrl::requests_under_way() == 0 &&
                      TeGui::contact_ctrl::loads_under_way() == 0 &&
                      TeGui::gui_task_queue::instance().empty();
    quiet = idle ? quiet + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: layout_probe <page id> <width> <height> <selector>...\n";
    return 2;
  }
  TeGui::testing::GuiBench bench;
  bench.core().open_session();
  engine::page::PageView& view = bench.page().view();
  view.layout().set_viewport({std::atoi(argv[2]), std::atoi(argv[3])});
  if (!bench.load_page(std::atoi(argv[1]))) {
    std::cerr << "no page " << argv[1] << "\n";
    return 1;
  }
  settle(bench);
  view.layout().update();
  for (int i = 4; i < argc; ++i) {
    const engine::dom::Element element = engine::css::select_first(view.root(), argv[i]);
    const auto box = element.is_valid() ? view.layout().box(element, engine::layout::BoxArea::border,
                                                            engine::layout::Origin::root)
                                        : std::nullopt;
    if (!box || box->width <= 0 || box->height <= 0) {
      std::cerr << "no box for " << argv[i] << "\n";
      return 1;
    }
    std::cout << box->x + box->width / 2 << ' ' << box->y + box->height / 2 << '\n';
  }
  return 0;
}
