/*
 * Checks that an account name becomes a folder directly below the data folder, and that an empty
 * name, a dot name or one holding a slash or a zero unit gives no path.
 */
#include "tecore/platform/account_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountFolder, OnlyNamesOneFolderBelowTheDataFolder) {
  const std::filesystem::path data = "/data/Tevaro";
  const struct {
    // UTF-16 goes in and UTF-8 comes out: U+7528 becomes E7 94 A8.
    std::u16string account;
    std::optional<std::filesystem::path> expected;
  } cases[] = {
      {u"13800138000", data / "13800138000"},
      {u"user name", data / "user name"},
      {u"\u7528\u6237", data / "\xE7\x94\xA8\xE6\x88\xB7"},
      {u"..x", data / "..x"},
      {u"", std::nullopt},
      {u".", std::nullopt},
      {u"..", std::nullopt},
      {u"../other", std::nullopt},
      {u"a/b", std::nullopt},
      {std::u16string(u"a\0b", 3), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TeCore::Platform::account_folder(data, c.account), c.expected);
}

}  // namespace
