// Pages 1000 and 1001 as they are painted in the frame: the sign-in form,
// its progress and failure views, compact mode, and the main page's
// regions. The images go to $KILVO_ARTIFACT_DIR when it is set.
#include <cstdlib>
#include <fstream>

#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "signin_fixture.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

// Drives the sign-in fixture into a given state, renders the page to an image and checks the
// laid-out boxes of its main regions. The boxes carry the assertions; the images are kept for
// viewing, and only their being non-empty is checked.
class SignInPages : public signin_fixture {
 protected:
  // Renders even when no folder is set, so a page that fails to paint fails the test on every
  // machine; only the writing is optional.
  void keep(const std::string& name, int height) {
    std::string png = engine::paint::render_to_png(page(), 350, height);
    EXPECT_FALSE(png.empty());
    const char* folder = std::getenv("KILVO_ARTIFACT_DIR");
    if (!folder) return;
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << png;
  }
  // Layout is updated first, so the box reflects the latest page state. An element without a box
  // yields an empty rectangle, which lets the tests read height 0 as not displayed.
  engine::layout::Rect box(std::string_view selector) {
    page().layout().update();
    return page().layout().box(find(selector)).value_or(engine::layout::Rect{});
  }
};

TEST_F(SignInPages, SignInFormFitsTheFrameInBothHeights) {
  // Text measurements decide the box sizes, so the test stops here if the fonts can't be pinned.
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  for (int height : {700, 600}) {
    SCOPED_TRACE(height);
    // On the second height the old view goes before its frame, since it was built on that window;
    // start() then makes a new pair.
    if (view) {
      view.reset();
      windows.destroy(frame);
    }
    start(height);
    windows.resize(frame, {350, height});
    bench.pump();
    keep("page-1000-form-" + std::to_string(height), height);
    engine::layout::Rect button = box("#btn-login");
    EXPECT_GT(button.width, 200);
    // At height 600 the button must end above 560, which leaves 40 pixels under it.
    EXPECT_LT(button.y + button.height, height - 40) << "the sign-in button and the links fit";
    EXPECT_LT(box(".links").y + box(".links").height, height);
    // Compact below 675: the large logo gives its room to the form.
    EXPECT_EQ(box("#logo").height > 0, height >= MainView::kCompactHeight);
  }
}

TEST_F(SignInPages, ProgressAndFailureViews) {
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  start(700);
  engine::controls::set_value(find("#text-phone"), std::string("demo"));
  engine::controls::set_value(find("#text-password"), std::string("wrong"));
  press_enter("#text-password");
  // The recorded sign-in reports no progress itself, so the test raises the core's signals: first
  // the progress state, then the refusal.
  signal(TeCore::Svc::LOGIN_STATE_CHANGED, session_manager::LOGGING_IN);
  keep("page-1000-progress", 700);
  EXPECT_GT(box("#progress .content").height, 0);
  EXPECT_GT(box("#btn-cancel").width, 0);
  EXPECT_EQ(box("#btn-login").height, 0);
  signal(TeCore::Svc::LOGIN_FAILED, TeCore::Svc::SignalManager::LOGIN_BAD_CREDENTIALS);
  keep("page-1000-error", 700);
  EXPECT_GT(box("#error .content").height, 0);
  // The button had height 0 during progress; the failure must bring it back so the user can try
  // again.
  EXPECT_GT(box("#btn-login").height, 0);
}

TEST_F(SignInPages, MainPageRegionsArePlaced) {
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  start(700);
  engine::controls::set_value(find("#text-phone"), std::string("demo"));
  engine::controls::set_value(find("#text-password"), std::string("demo123"));
  press_enter("#text-password");
  accept_sign_in(true, true);
  // Stops the test if the main page was not reached, because the regions measured below belong to
  // it.
  ASSERT_EQ(page_id(), PAGE_MAIN);
  keep("page-1001", 700);
  engine::layout::Rect status = box("#dashboard");
  engine::layout::Rect messages = box("#message-ctrl");
  EXPECT_GT(status.height, 0);
  EXPECT_GE(messages.y, status.y + status.height) << "the message panel is below the phone status";
  EXPECT_GT(messages.height, 300) << "the message panel takes the room";
  EXPECT_EQ(messages.width, 350);
}

}  // namespace
}  // namespace TeGui::testing
