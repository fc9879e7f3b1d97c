// libFuzzer target for style sheets: parse any bytes as a sheet (imports
// resolve to the input itself), as declarations, as a selector and as a
// colour, then style a small page with the sheet.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/css/properties.h"
#include "engine/css/selector.h"
#include "engine/css/style_engine.h"
#include "engine/css/stylesheet.h"
#include "engine/dom/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto resolver = [&](std::string_view) -> std::optional<std::string> { return text; };
  engine::css::parse_stylesheet(text, {}, resolver);
  engine::css::parse_declarations(text);
  engine::css::parse_selector_list(text);
  engine::css::parse_color(text);
  auto document = engine::dom::Document::parse(
      "<html><head><style></style></head><body #b .c><div .row><p id=x>t</p><input type=radio checked>"
      "<fieldset>f</fieldset></div><span style='font: 2em serif'>s</span></body></html>");
  document->root().child(0).child(0).set_text(text);
  engine::css::StyleEngine style(*document);
  style.load_sheets(resolver);
  style.update();
  document->root().visit([](const engine::dom::Element& e) { engine::css::style_value(e, "margin-top"); });
  return 0;
}
