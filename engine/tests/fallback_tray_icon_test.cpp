// One tray icon of two kinds: the preferred one while a host shows it, the
// fallback only while none does, so that a desktop never shows two.
#include "engine/host/fallback_tray_icon.h"

#include <gtest/gtest.h>

#include "engine/testing/desktop_recorders.h"

namespace engine::host {
namespace {

class FallbackTray : public ::testing::Test {
 protected:
  void install() {
    ASSERT_TRUE(tray.install({{}, {}, {}, [this](bool shown) { heard.push_back(shown); }}));
  }

  testing::RecordingTray preferred;
  testing::RecordingTray fallback;
  FallbackTrayIcon tray{preferred, fallback};
  std::vector<bool> heard;
};

TEST_F(FallbackTray, AHostAtTheStartKeepsTheFallbackAway) {
  install();
  tray.set_icon("res:tray_104.png", "offline");
  EXPECT_TRUE(tray.shown());
  EXPECT_FALSE(fallback.installed());
  EXPECT_EQ(preferred.icon(), "res:tray_104.png");
}

// Each step: which areas run afterwards, then what the tray must be.
TEST_F(FallbackTray, HostsComingAndGoingSwapTheIconsAndTheLastIconMovesAcross) {
  preferred.set_area_present(false);
  install();
  tray.set_icon("res:tray_106.png", "online");
  struct Step {
    bool host;
    bool xembed_area;
    bool shown;
    bool fallback_used;
  };
  const Step steps[] = {
      {false, true, true, true},    // only an XEmbed area
      {true, true, true, false},    // a host comes: the XEmbed icon goes
      {false, false, false, true},  // both go
      {false, true, true, true},    // the XEmbed area comes back
      {true, true, true, false},    // a host again, beside the XEmbed area
  };
  for (const Step& step : steps) {
    fallback.set_area_present(step.xembed_area);
    preferred.set_area_present(step.host);
    SCOPED_TRACE(::testing::Message() << "host " << step.host << ", XEmbed area " << step.xembed_area);
    EXPECT_EQ(tray.shown(), step.shown);
    EXPECT_EQ(tray.using_fallback(), step.fallback_used);
    EXPECT_EQ(fallback.installed(), step.fallback_used);
    if (step.fallback_used) {
      EXPECT_EQ(fallback.icon(), "res:tray_106.png");
    }
  }
  EXPECT_EQ(preferred.icon(), "res:tray_106.png");
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));

  tray.remove();
  EXPECT_FALSE(preferred.installed());
  EXPECT_FALSE(fallback.installed());
}

}  // namespace
}  // namespace engine::host
