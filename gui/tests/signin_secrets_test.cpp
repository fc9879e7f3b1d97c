// The sign-in page when a remembered password cannot be kept or read: the
// failure view says so, painted, and a sign-in that asked to remember is not
// started while nothing can be remembered.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>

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

// An environment variable set for one test, put back afterwards.
class environment_override {
 public:
  environment_override(const char* name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~environment_override() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  environment_override(const environment_override&) = delete;
  environment_override& operator=(const environment_override&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

// A remembered password that is kept but cannot be read now (no keyring
// answers, the key file is a folder) is not offered and the page says why,
// naming the key file; the file keeps the value.
TEST_F(SignInSecrets, APasswordKeptButNotReadableNowSaysWhy) {
  const TeCore::Platform::SecretBox key(folder_ / "real.key");
  const std::string key_file = (folder_ / "secret.key").string();
  const struct {
    const char* what;
    std::string stored;
    std::string told;
  } cases[] = {
      {"no keyring answers", "{keyring}",
       "钥匙环没有响应,保存的密码这次无法读取,但仍然保留;钥匙环可用后重新启动即可"},
      {"the key file is a folder", *key.protect(std::string(40, 'd')),
       "密钥文件 " + key_file + " 是一个文件夹,无法读取或保存密码;保存的密码仍然保留"},
  };
  // No session bus: no keyring runs for this test.
  const environment_override no_bus("DBUS_SESSION_BUS_ADDRESS", "");
  const environment_override no_bus_socket("XDG_RUNTIME_DIR", folder_.string());
  std::filesystem::create_directory(folder_ / "secret.key");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = "[Auto Login]\nenable=true\nuser=13800000000\npassword=" + c.stored + "\n";
    std::ofstream(folder_ / "settings.ini", std::ios::binary | std::ios::trunc) << before;
    use_settings_in(folder_);
    start();
    EXPECT_TRUE(shown("#error"));
    EXPECT_EQ(text("#error>.content"), c.told);
    EXPECT_GT(failure_background_pixels(painted()), 1000) << "the failure view is painted";
    EXPECT_EQ(engine::controls::value_text(find("#text-password")), "") << "nothing remembered is offered";
    settings_->save();
    std::ifstream in(folder_ / "settings.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << "the value stays";
    windows.destroy(frame);
    view.reset();
  }

  // Remembering a new sign-in says which file keeps it from being kept.
  use_settings_in(folder_);
  start();
  find("#remember-password").set_state(engine::dom::kStateChecked, 0u);
  engine::controls::set_value(find("#text-phone"), "13800000000");
  engine::controls::set_value(find("#text-password"), "secret");
  press_enter("#text-password");
  EXPECT_TRUE(logins.empty());
  EXPECT_EQ(text("#error>.content"), cases[1].told);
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
