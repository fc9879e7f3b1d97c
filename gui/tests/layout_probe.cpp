// Prints where the program's own layout puts elements of one of its pages in
// a client area of a given size, so that the desktop tests click what the
// page lays out instead of coordinates written down by hand.
//
//   layout_probe <page id> <width> <height> <selector>...
//
// One line per selector: "x y width height" of its box (client coordinates),
// or "missing".

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "testing/gui_bench.h"
#include "views/page_loading.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: layout_probe <page id> <width> <height> <selector>...\n", stderr);
    return 2;
  }
  const int id = std::atoi(argv[1]);
  TeGui::testing::GuiBench bench;
  engine::host::HeadlessWindowHost windows{bench.loop(), bench.page().resources(), bench.registry()};
  engine::host::WindowParams params;
  params.rect = {0, 0, std::atoi(argv[2]), std::atoi(argv[3])};
  const engine::loop::WindowId window =
      windows.create(params, [](const engine::loop::Message&) -> std::intptr_t { return 0; });
  windows.show(window, engine::host::ShowState::normal);
  engine::page::PageView& page = *windows.page(window);
  if (!TeGui::load_page(page, id)) {
    std::fprintf(stderr, "layout_probe: no page %d\n", id);
    return 1;
  }
  bench.pump();
  page.layout().update();
  for (int i = 4; i < argc; ++i) {
    const engine::dom::Element found = engine::css::select_first(page.root(), argv[i]);
    const auto box = found.is_valid() ? page.layout().box(found) : std::nullopt;
    if (box)
      std::printf("%d %d %d %d\n", box->x, box->y, box->width, box->height);
    else
      std::puts("missing");
  }
  windows.destroy(window);
  return 0;
}
