// The compose window (page 1003) on the GUI bench with the real core and the
// service simulator's demo address book behind its pick list. Measured: one
// keystroke in the text box already holding 1,000 characters, with the part
// counter that follows it and the relayout (and once more with the window
// painted); and the 50th chip of the
// recipients box, from Enter to the relayout.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "base/core_links.h"
#include "compose/message_input.h"
#include "compose/send_view.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/events/event_types.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "tecore/util/utf.h"
#include "testing/gui_bench.h"
#include "views/dialog_wnd.h"

namespace {

using engine::dom::Element;
namespace ev = engine::events;

constexpr int kWidth = 420;
constexpr int kHeight = 320;

// One compose window for every benchmark, on a signed-in demo account.
class Scene {
 public:
  static Scene& get() {
    static Scene scene;
    return scene;
  }

  engine::page::PageView& view() { return bench.page(window); }
  Element find(std::string_view selector) { return bench.find(window, selector); }

  void key(const Element& target, unsigned code) {
    view().set_focus(target);
    view().key(ev::kKeyDown, code);
    view().key(ev::kKeyUp, code);
  }
  void type(const Element& target, std::u16string_view text) {
    view().set_focus(target);
    for (char16_t c : text) view().key(ev::kKeyChar, c);
  }
  // Lets the part counter's pause run out and lays the page out again.
  void settle() {
    bench.pump();
    bench.advance(TeGui::message_input::kCountDelayMs);
    bench.pump();
    view().layout().update();
  }
  void paint() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(view().layout(), cr, {0, 0, kWidth, kHeight});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::size_t chips() { return engine::css::select_all(find("#to-box"), ".addr").size(); }

  TeGui::testing::GuiBench bench;
  TeGui::dialog_wnd<TeGui::send_view> compose{bench.windows()};
  engine::loop::WindowId window = 0;

 private:
  Scene() {
    engine::testing::pin_test_fonts();
    bench.core().open_session();
    window = compose.create(0, {});
    view().layout().set_viewport({kWidth, kHeight});
    settle();
  }
};

std::u16string number(int i) { return TeCore::utf8_to_utf16(std::to_string(13800000000LL + i)); }

// Writes 1,000 Chinese characters into the text box.
Element thousand_characters(benchmark::State& state) {
  Scene& scene = Scene::get();
  Element text_box = scene.find("#msg-txt");
  engine::controls::set_value(text_box, std::string());
  scene.type(text_box, std::u16string(1000, u'中'));
  scene.settle();
  if (scene.find("#msg-count").text() != "15")
    state.SkipWithError(("the counter shows " + scene.find("#msg-count").text()).c_str());
  return text_box;
}

// One keystroke at the end of 1,000 Chinese characters, with the counter
// that follows it and the relayout: a letter, then Backspace, by turns.
void BM_KeystrokeAfterAThousandCharacters(benchmark::State& state) {
  Scene& scene = Scene::get();
  Element text_box = thousand_characters(state);
  bool add = true;
  for (auto _ : state) {
    if (add)
      scene.type(text_box, u"a");
    else
      scene.key(text_box, ev::kVkBackspace);
    scene.settle();
    add = !add;
  }
}
BENCHMARK(BM_KeystrokeAfterAThousandCharacters)->Unit(benchmark::kMicrosecond);

// The same with the whole window painted after each keystroke.
void BM_KeystrokeAfterAThousandCharactersPainted(benchmark::State& state) {
  Scene& scene = Scene::get();
  Element text_box = thousand_characters(state);
  bool add = true;
  for (auto _ : state) {
    if (add)
      scene.type(text_box, u"a");
    else
      scene.key(text_box, ev::kVkBackspace);
    scene.settle();
    scene.paint();
    add = !add;
  }
}
BENCHMARK(BM_KeystrokeAfterAThousandCharactersPainted)->Unit(benchmark::kMicrosecond);

// With 49 chips in the box, a typed number and Enter make the 50th; it is
// taken away again by Backspace outside the measure.
void BM_FiftiethChip(benchmark::State& state) {
  Scene& scene = Scene::get();
  Element input = scene.find(TeGui::kRecipientInput);
  while (scene.chips() < 49) {
    scene.type(input, number(static_cast<int>(scene.chips())) + u";");
    scene.key(input, ev::kVkEnter);
    scene.settle();
  }
  for (auto _ : state) {
    state.PauseTiming();
    scene.type(input, number(49));
    scene.bench.pump();
    state.ResumeTiming();
    scene.key(input, ev::kVkEnter);
    scene.bench.pump();
    scene.view().layout().update();
    state.PauseTiming();
    if (scene.chips() != 50) state.SkipWithError("no 50th chip");
    scene.key(input, ev::kVkBackspace);
    scene.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FiftiethChip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
