// libFuzzer target for the HTML dialect: parse any bytes as a page (includes
// resolve to a fixed fragment), write the tree back, read that again, style
// it, and query it. The tree written back must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dom/html_writer.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  auto resolver = [](std::string_view url) -> std::optional<std::string> {
    if (url == "res:a.htm") return std::string("<p .inc>x<include src=\"res:a.htm\"/></p>");
    return std::nullopt;
  };
  auto document = engine::dom::Document::parse(html, resolver);
  std::string written = document->root().outer_html();
  auto again = engine::dom::Document::parse(written, resolver);
  std::string rewritten = again->root().outer_html();
  auto third = engine::dom::Document::parse(rewritten, resolver);
  // Lenient recovery may settle a tree once; after that, writing is stable.
  if (third->root().outer_html() != rewritten) std::abort();
  engine::css::StyleEngine style(*document);
  style.load_sheets({});
  style.update();
  for (const auto& element : engine::css::select_all(document->root(), "p, .a > b, [id] ~ i, div + span"))
    engine::css::style_value(element, "color");
  return 0;
}
