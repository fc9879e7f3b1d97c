/*
 * Checks which folders the data service makes for an account, on the real file system. SetUp
 * points XDG_CONFIG_HOME into a temporary tree before a service is constructed, so the folders
 * land there and TearDown can delete the lot. A test then calls Init, or InitAsync followed by
 * join, and looks for the result under the Tevaro folder.
 */
#include "tecore/services/data_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tecore/platform/app_data.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace {

namespace fs = std::filesystem;

// Points XDG_CONFIG_HOME at a fresh temporary folder for one test.
class DataServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kilvo-data-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so the pattern must be a
    // writable string and root_ is taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // This folder is named but not created, so the service has to make it along with the levels
    // below it.
    config_ = root_ / "config";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(root_, ignored);
  }

  static Mdl::User user(std::u16string account) {
    Mdl::User u;
    u.account = std::move(account);
    return u;
  }

  fs::path root_;
  fs::path config_;
};

TEST_F(DataServiceTest, InitAsyncCreatesTheDataFolderAndASecondRunIsHarmless) {
  DataService service;
  service.InitAsync().join();
  EXPECT_TRUE(fs::is_directory(config_ / "Tevaro"));
  service.InitAsync().join();
  EXPECT_TRUE(fs::is_directory(config_ / "Tevaro"));
}

TEST_F(DataServiceTest, AccountFolderIsCreatedWithBothLevelsInOneCall) {
  MockDataService service;
  std::u16string ready;
  service.on_ready = [&](std::u16string path) { ready = path; };
  Mdl::User signed_in = user(u"13800138000");
  // The join comes before ready is read, because the callback writes to that local during the
  // asynchronous run.
  service.InitAsync(signed_in).join();
  EXPECT_TRUE(fs::is_directory(config_ / "Tevaro" / "13800138000"));
  EXPECT_EQ(ready, utf8_to_utf16((config_ / "Tevaro" / "13800138000").string()));
}

TEST_F(DataServiceTest, ConfigPathWithEmptyPiecesCreatesTheSameFolders) {
  setenv("XDG_CONFIG_HOME", (root_.string() + "//config//").c_str(), 1);
  DataService service;
  Mdl::User signed_in = user(u"me@example.com");
  service.Init(signed_in);
  EXPECT_TRUE(fs::is_directory(config_ / "Tevaro" / "me@example.com"));
}

TEST_F(DataServiceTest, HostileAccountNamesStayInsideTheDataFolder) {
  struct Case {
    std::u16string account;
    std::string folder;
  };
  // Escapes are a percent sign and two hex digits: "/" is byte 2F, so "a/b" becomes "a%2Fb". The
  // percent sign is escaped too, so an account literally called "a%2Fb" cannot land on the same
  // folder. Dots survive in an ordinary name but not in ".." or in a reserved file name, which is
  // matched with case.
  const Case cases[] = {
      {u"13800138000", "13800138000"},
      {u"a.b@mail.example.com", "a.b@mail.example.com"},
      {u"..", "%2E%2E"},
      {u".", "%2E"},
      {u"../../etc", "%2E%2E%2F%2E%2E%2Fetc"},
      {u"a/b", "a%2Fb"},
      {u"a\\..\\b", "a%5C%2E%2E%5Cb"},
      {std::u16string(u"a\0b", 3), "a%00b"},
      {u"100%", "100%25"},
      {u"张三", "张三"},
      // The data folder's own files keep their names for themselves.
      {u"secret.key", "secret%2Ekey"},
      {u"settings.ini", "settings%2Eini"},
      {u"history.log", "history%2Elog"},
      {u"secret.key2", "secret.key2"},
      {u"Settings.ini", "Settings.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::account_folder_name(c.account), c.folder) << c.folder;
    DataService service;
    Mdl::User hostile = user(c.account);
    service.Init(hostile);
    EXPECT_TRUE(fs::is_directory(config_ / "Tevaro" / c.folder)) << c.folder;
  }
  // Nothing was made beside the data folder.
  for (const auto& entry : fs::directory_iterator(config_)) EXPECT_EQ(entry.path().filename(), "Tevaro");
  // The walk is recursive so that a separator left unescaped would show: "a/b" would leave an
  // entry whose parent is "a" instead of the data folder.
  for (const auto& entry : fs::recursive_directory_iterator(config_ / "Tevaro")) {
    EXPECT_EQ(entry.path().parent_path(), config_ / "Tevaro") << entry.path();
  }
}

TEST_F(DataServiceTest, EmptyAccountGetsOnlyTheDataFolder) {
  EXPECT_EQ(Platform::account_folder_name(u""), std::nullopt);
  DataService service;
  Mdl::User nobody;
  service.Init(nobody);
  EXPECT_TRUE(fs::is_directory(config_ / "Tevaro"));
  EXPECT_TRUE(fs::is_empty(config_ / "Tevaro"));
}

}  // namespace
}  // namespace TeCore::Svc
