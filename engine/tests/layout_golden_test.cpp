#include <gtest/gtest.h>

#include "golden.h"
#include "layout_support.h"

namespace engine::testing {
namespace {

struct GoldenPage {
  const char* name;
  int width;
  int height;
};

class LayoutGolden : public ::testing::TestWithParam<GoldenPage> {};

// Each fixture page covers one group of layout features; the dump holds
// every box, so any change of a position or size shows in the diff.
TEST_P(LayoutGolden, MatchesDump) {
  ASSERT_TRUE(pin_test_fonts()) << "the Noto CJK fonts are missing";
  const GoldenPage& golden = GetParam();
  LaidOutPage laid_out(read_fixture(std::string("layout/") + golden.name + ".html"), golden.width,
                       golden.height);
  expect_golden(std::string("layout_") + golden.name + ".txt", dump_layout(laid_out.layout));
}

INSTANTIATE_TEST_SUITE_P(Pages, LayoutGolden,
                         ::testing::Values(GoldenPage{"box_model", 400, 300},
                                           GoldenPage{"fill_units", 500, 360},
                                           GoldenPage{"inline_text", 400, 400},
                                           GoldenPage{"visibility", 300, 200},
                                           GoldenPage{"positioned", 400, 400}, GoldenPage{"rows", 350, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::testing
