// libFuzzer target for the whole page: load any bytes as a page in the
// headless test host (its style sheets and style attributes included), lay
// it out and paint it into a small image, so that layout, text shaping and
// painting meet arbitrary markup, text and style.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/paint/render.h"
#include "engine/testing/test_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool fonts = engine::testing::pin_test_fonts();
  (void)fonts;
  engine::testing::TestPage page;
  page.add_resources({{"a.css", std::string(reinterpret_cast<const char*>(data), size)}});
  page.load(std::string_view(reinterpret_cast<const char*>(data), size));
  engine::paint::render_to_png(page.view(), 160, 120);
  return 0;
}
