// Item paths, directory chains and the free-space walk.

#include "src/paths.h"

#include <gtest/gtest.h>

#include <map>

#include "src/output_tree.h"
#include "support/test_files.h"

namespace decoder {
namespace {

// Checks how item names become output paths, how folders are created, and how free space is looked
// up for a folder that may not exist yet. The name functions are tested as plain string work, and
// create_directory_chain runs on a real temporary folder. For has_free_space a fake measuring
// function is passed in: it answers from g_volumes and records each question in g_asked, so the
// tests can check the order of the walk as well as its answer. Both globals are reset before each
// FreeSpaceTest.
TEST(PathsTest, JoinPathAddsOneSeparatorAndTurnsBackslashes) {
  EXPECT_EQ(join_path(u"/out", u"a/b.txt"), u"/out/a/b.txt");
  EXPECT_EQ(join_path(u"/out/", u"a\\b.txt"), u"/out/a/b.txt");
  // The root already ends in a separator, so a second one would give "//x".
  EXPECT_EQ(join_path(u"/", u"x"), u"/x");
  EXPECT_EQ(join_path(u"/o\\dd", u"x"), u"/o\\dd/x");  // the folder is the caller's own
}

TEST(PathsTest, NamesThatLeadOutside) {
  // Only a whole ".." component counts, so "a..b" and "..a/b" pass. "a/../b" is refused although
  // it would resolve to a place inside the folder.
  const std::map<std::u16string, bool> cases{
      {u"a.txt", false}, {u"a/b/c.txt", false}, {u"a..b", false},       {u"..a/b", false},
      {u"./a", false},   {u"..", true},         {u"../a", true},        {u"a/../b", true},
      {u"a/..", true},   {u"a\\..\\b", true},   {u"/etc/passwd", true}, {u"\\etc", true},
  };
  for (const auto& [name, outside] : cases) {
    EXPECT_EQ(name_leads_outside(name), outside) << std::string(name.begin(), name.end());
  }
}

TEST(PathsTest, ItemPathRefusesOverlongPaths) {
  std::u16string folder = u"/out";
  // "/out" and the separator take 5 characters, so this name gives a path of exactly
  // kMaxJoinedPath, the longest accepted. One more character is refused.
  EXPECT_TRUE(item_path(folder, std::u16string(kMaxJoinedPath - 5, u'x')));
  EXPECT_FALSE(item_path(folder, std::u16string(kMaxJoinedPath - 4, u'x')));
  EXPECT_FALSE(item_path(folder, u"../x"));
}

TEST(PathsTest, DirectoryChainCreatesEveryMissingFolder) {
  decoder_test::TempDir tmp;
  std::string base = (tmp / "out").string();
  create_directory_chain(std::u16string(base.begin(), base.end()), u"a/b\\c");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "out" / "a" / "b" / "c"));
  // An outside path creates nothing and must not throw, as that would fail the test.
  create_directory_chain(std::u16string(base.begin(), base.end()), u"../escape");
  EXPECT_FALSE(std::filesystem::exists(tmp / "escape"));
}

// A file system where only some folders exist, each with its free bytes.
std::map<std::string, uint64_t> g_volumes;
std::vector<std::string> g_asked;

std::optional<uint64_t> fake_free_space(const std::string& path) {
  g_asked.push_back(path);
  auto it = g_volumes.find(path);
  // An empty answer means the folder can't be measured, which sends the walk on to its parent.
  if (it == g_volumes.end()) return std::nullopt;
  return it->second;
}

class FreeSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_volumes = {{"/", 1000}, {"/data", 5000}};
    g_asked.clear();
  }
};

TEST_F(FreeSpaceTest, TrailingSeparatorGivesTheSameAnswer) {
  EXPECT_TRUE(has_free_space(u"/data", 4999, fake_free_space));
  EXPECT_TRUE(has_free_space(u"/data/", 4999, fake_free_space));
  EXPECT_EQ(g_asked, (std::vector<std::string>{"/data", "/data"}));
}

TEST_F(FreeSpaceTest, StrictlyMoreThanNeededIsRequired) {
  // 5000 bytes are free and 5000 needed, which is still short; 4999 is the most that fits.
  EXPECT_FALSE(has_free_space(u"/data", 5000, fake_free_space));
}

TEST_F(FreeSpaceTest, WalksUpToAnExistingFolder) {
  EXPECT_TRUE(has_free_space(u"/data/new/deeper", 10, fake_free_space));
  EXPECT_EQ(g_asked, (std::vector<std::string>{"/data/new/deeper", "/data/new", "/data"}));
  g_asked.clear();
  // The walk ends at the root, whose 1000 free bytes are not more than the 1000 needed.
  EXPECT_FALSE(has_free_space(u"/other/x", 1000, fake_free_space));
  EXPECT_EQ(g_asked, (std::vector<std::string>{"/other/x", "/other", "/"}));
}

TEST_F(FreeSpaceTest, TheRootIsMeasuredAtTheRoot) {
  EXPECT_TRUE(has_free_space(u"/", 999, fake_free_space));
  EXPECT_EQ(g_asked, std::vector<std::string>{"/"});
}

// Even a need of 0 bytes is refused when no folder answers. Relative and empty paths must also end
// the walk and not loop.
TEST_F(FreeSpaceTest, NothingMeasurableCountsAsShort) {
  g_volumes.clear();
  EXPECT_FALSE(has_free_space(u"/a/b", 0, fake_free_space));
  EXPECT_FALSE(has_free_space(u"relative/dir", 0, fake_free_space));
  EXPECT_FALSE(has_free_space(u"", 0, fake_free_space));
}

TEST(RealFreeSpaceTest, TheTemporaryFolderHasRoomForAByte) {
  decoder_test::TempDir tmp;
  std::string path = (tmp / "not-yet").string();
  // Uses the default measuring function on a folder that doesn't exist, so the answer has to come
  // from a parent.
  EXPECT_TRUE(has_free_space(std::u16string(path.begin(), path.end()), 1));
}

}  // namespace
}  // namespace decoder
