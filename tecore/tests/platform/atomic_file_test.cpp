/*
 * Checks that a file is replaced as a whole, with the requested permissions, and that neither
 * success nor failure leaves anything extra on disk.
 */
#include "tecore/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "temp_config_home.h"

namespace {

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  TeCoreTest::TempConfigHome home;
  const std::filesystem::path file = home.data_folder() / "settings.ini";
  std::ofstream(file) << "old content that is longer";
  // The explicit length 9 keeps the zero byte; without it the string would end at "new".
  ASSERT_TRUE(TeCore::Platform::write_file_atomically(file, std::string("new\0bytes", 9)));
  EXPECT_EQ(read_all(file), std::string("new\0bytes", 9));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // 0600 is the mode when the caller names none, and it holds even though the file already
  // existed.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(TeCore::Platform::write_file_atomically(file, "", 0644));
  EXPECT_EQ(read_all(file), "");
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Counts the folder's entries: only settings.ini may remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.data_folder()), {}), 1);
}

TEST(AtomicFile, MissingFolderFailsWithoutCreatingIt) {
  TeCoreTest::TempConfigHome home;
  const std::filesystem::path file = home.data_folder() / "missing" / "settings.ini";
  EXPECT_FALSE(TeCore::Platform::write_file_atomically(file, "x"));
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

}  // namespace
