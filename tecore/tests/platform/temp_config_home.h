#pragma once
// A fresh HOME and XDG_CONFIG_HOME for one test, removed afterwards. CTest
// runs test cases in parallel processes, so each test gets its own folder.
// No session bus is reachable (an empty XDG_RUNTIME_DIR, no bus address), so
// the settings keep their secrets in the key file unless a test starts a
// Secret Service of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace TeCoreTest {

class TempConfigHome {
 public:
  TempConfigHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tecore-home-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(data_folder());
    remember("HOME", (root_ / "home").string());
    remember("XDG_CONFIG_HOME", config_home().string());
    remember("XDG_RUNTIME_DIR", root_.string());
    remember("DBUS_SESSION_BUS_ADDRESS", "");
  }
  ~TempConfigHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempConfigHome(const TempConfigHome&) = delete;
  TempConfigHome& operator=(const TempConfigHome&) = delete;

  std::filesystem::path config_home() const { return root_ / "config"; }
  // The application-data folder, created (as the program does at start-up).
  std::filesystem::path data_folder() const { return config_home() / "Tevaro"; }

 private:
  void remember(const std::string& name, const std::string& value) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace TeCoreTest
