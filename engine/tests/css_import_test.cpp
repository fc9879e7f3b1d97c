// @import within one load of a page's sheets: an address is read once, and
// the sheets a load imports are bounded, so sheets importing themselves or
// each other cost a few parses, not an exponential number.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/css/stylesheet.h"
#include "engine/testing/test_page.h"

namespace engine::css {
namespace {

struct CountingResolver {
  std::map<std::string, std::string> sheets;
  std::map<std::string, int> asked;
  SheetResolver resolver() {
    return [this](std::string_view url) -> std::optional<std::string> {
      ++asked[std::string(url)];
      auto it = sheets.find(std::string(url));
      if (it == sheets.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST(Import, EachAddressIsReadOncePerLoad) {
  CountingResolver files;
  // Four self-imports used to cost 4^8 parses.
  std::string self = "@import 'a'; @import 'a'; @import url(a); @import \"a\"; @import 'b'; p { -x: 1 }";
  files.sheets = {{"a", self}, {"b", "@import 'a'; i { -y: 2 }"}};
  auto sheet = parse_stylesheet(self, {}, files.resolver());
  EXPECT_EQ(files.asked["a"], 1);
  EXPECT_EQ(files.asked["b"], 1);
  // The top sheet's rule, a's (imported once) and b's.
  EXPECT_EQ(sheet.rules.size(), 3u);
}

TEST(Import, ALoadImportsABoundedNumberOfSheets) {
  CountingResolver files;
  std::string wide;
  for (int i = 0; i < 200; ++i) {
    std::string name = "s" + std::to_string(i);
    wide += "@import '" + name + "';";
    files.sheets[name] = "@import '" + name + "x'; b { -n: " + std::to_string(i) + " }";
  }
  auto sheet = parse_stylesheet(wide + " p { -x: 1 }", {}, files.resolver());
  std::size_t read = 0;
  for (const auto& [name, count] : files.asked) read += static_cast<std::size_t>(count);
  EXPECT_EQ(read, ImportLog::kMaxSheets);
  EXPECT_EQ(sheet.rules.size(), ImportLog::kMaxSheets / 2 + 1) << "half the reads find nothing";
}

TEST(Import, SheetsOfAPageShareOneLoad) {
  testing::TestPage page;
  page.add_resources({{"self.css", "@import url(res:self.css); @import url(res:common.css); #a { -self: 1 }"},
                      {"common.css", "#a { -common: 2 }"}});
  ASSERT_TRUE(page.load(R"(<html><head><link rel=stylesheet href="res:self.css">
<style>@import url(res:common.css); #a { -page: 3 }</style></head><body><p #a></p></body></html>)"));
  auto a = page.find("#a");
  EXPECT_EQ(page.style(a, "-self"), "1");
  EXPECT_EQ(page.style(a, "-common"), "2");
  EXPECT_EQ(page.style(a, "-page"), "3");
}

}  // namespace
}  // namespace engine::css
