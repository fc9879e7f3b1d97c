// The sign-in page when a remembered password cannot be kept or read: the
// failure view says so, painted, and a sign-in that asked to remember is not
// started while nothing can be remembered.
#include <stdlib.h>

#include <fstream>

#include "engine/paint/render.h"
#include "painted_pixels.h"
#include "signin_fixture.h"
#include "tecore/platform/secret_box.h"

namespace TeGui::testing {
namespace {

// Pixels of the failure view's background (#fdecea) in a PNG of the page.
int failure_background_pixels(const std::string& png) {
  return count_pixels(png, [](uint32_t rgb) { return rgb == 0xFDECEA; });
}

// The settings of one test in a folder of its own, in place of the program's.
class SignInSecrets : public signin_fixture {
 protected:
  SignInSecrets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "signin-secrets-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~SignInSecrets() override {
    TeGui::core().settings = program_settings_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void use_settings_in(const std::filesystem::path& folder) {
    settings_ = std::make_unique<TeCore::setting>(folder);
    TeGui::core().settings = settings_.get();
  }
  std::string painted() { return engine::paint::render_to_png(page(), 350, 700); }

  std::filesystem::path folder_;
  TeCore::setting* const program_settings_ = TeGui::core().settings;
  std::unique_ptr<TeCore::setting> settings_;
};

TEST_F(SignInSecrets, ARememberedPasswordThatCannotBeReadIsSaidOnce) {
  const TeCore::Platform::SecretBox lost_key(folder_ / "lost.key");
  std::ofstream(folder_ / "settings.ini", std::ios::binary)
      << "[Auto Login]\nenable=false\nuser=13800000000\npassword=" << *lost_key.protect(std::string(40, 'd'))
      << "\n";
  std::ofstream(folder_ / "secret.key", std::ios::binary) << "damaged";
  use_settings_in(folder_);
  start();
  EXPECT_TRUE(shown("#error"));
  EXPECT_EQ(text("#error>.content"), "保存的密码已无法读取,请重新输入密码");
  EXPECT_GT(failure_background_pixels(painted()), 1000) << "the failure view is painted";
  EXPECT_EQ(engine::controls::value_text(find("#text-password")), "") << "nothing remembered is offered";

  windows.destroy(frame);
  view.reset();
  use_settings_in(folder_);
  start();
  EXPECT_FALSE(shown("#error")) << "said once";
  EXPECT_EQ(failure_background_pixels(painted()), 0);
}

TEST_F(SignInSecrets, RememberingThatCannotBeKeptIsShownAndSignsNothingIn) {
  use_settings_in(folder_ / "missing");
  start();
  EXPECT_EQ(failure_background_pixels(painted()), 0);
  find("#remember-password").set_state(engine::dom::kStateChecked, 0u);
  engine::controls::set_value(find("#text-phone"), "13800000000");
  engine::controls::set_value(find("#text-password"), "secret");
  press_enter("#text-password");
  EXPECT_TRUE(logins.empty()) << "no sign-in whose password would be lost";
  EXPECT_TRUE(shown("#error"));
  EXPECT_EQ(text("#error>.content"), "无法保存密码,请取消记住密码后再登录");
  EXPECT_GT(failure_background_pixels(painted()), 1000) << "the failure view is painted";

  find("#remember-password").set_state(0u, engine::dom::kStateChecked);
  press_enter("#text-password");
  EXPECT_EQ(logins.size(), 1u) << "without remembering, the sign-in starts";
}

}  // namespace
}  // namespace TeGui::testing
