/*
 * Checks that recent users, window rectangles and expanded groups survive being stored in
 * history.log and read back. Shared values live in a file in the data folder, and account values
 * in a file in that account's own folder, chosen by load_user_history. Several tests write through
 * one history object and read through a new one, so the values have to pass through the file.
 * Others write the file by hand to settle how partial or odd content is read.
 */
#include "tecore/settings/history.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tecore/platform/app_data.h"
#include "temp_config_home.h"

namespace {

using TeCore::history;
using Users = std::vector<std::u16string>;

// GoogleTest builds a new fixture for each test, and with it a new home, so no history file
// carries over from one test to the next.
class HistoryTest : public ::testing::Test {
 protected:
  std::filesystem::path global_file() const { return home_.data_folder() / "history.log"; }

  TeCoreTest::TempConfigHome home_;
};

TEST_F(HistoryTest, RecentUsersNewestFirst) {
  EXPECT_EQ(history(home_.data_folder()).get_recent_users(), Users{});
  {
    history recent(home_.data_folder());
    // The third name is trimmed to "alice" and moves that entry to the front instead of adding
    // another, and the blank name is dropped. The last name then goes on top, which leaves it,
    // alice and bob.
    for (const char16_t* name : {u"alice", u"bob", u" alice\t", u"   ", u"\u7528\u6237"})
      recent.set_recent_user(name);
  }
  // The default constructor has to find the same folder as the explicit path used for writing.
  EXPECT_EQ(history().get_recent_users(), (Users{u"\u7528\u6237", u"alice", u"bob"}));
}

TEST_F(HistoryTest, RecentUsersStopAtTheFirstEmptyName) {
  // The file lists the oldest name first and is read from the end: newest, newer, then the empty
  // name ends the list and "old" is not reached. The temporary stream closes at the end of the
  // statement, so the text is on disk before the read.
  std::ofstream(global_file()) << "[Recent User]\nold=\n=\nnewer=\nnewest=\n";
  EXPECT_EQ(history(home_.data_folder()).get_recent_users(), (Users{u"newest", u"newer"}));
}

// A name read from the file is stored again as the same name: the history
// trims what the file's reader trims, and nothing else (a vertical tab is
// part of the name).
TEST_F(HistoryTest, ARecentUserReadFromTheFileIsStoredAgainUnchanged) {
  std::ofstream(global_file()) << "[Recent User]\nbob\v=\n";
  {
    history recent(home_.data_folder());
    ASSERT_EQ(recent.get_recent_users(), Users{u"bob\v"});
    // front() needs a non-empty list, which the ASSERT above ensures. If storing trimmed the name
    // to "bob", the list read below would no longer be just the original name.
    recent.set_recent_user(recent.get_recent_users().front());
  }
  EXPECT_EQ(history(home_.data_folder()).get_recent_users(), Users{u"bob\v"});
}

TEST_F(HistoryTest, MainRect) {
  // The 9s make it visible that a failed read sets all four values to 0 instead of leaving them
  // alone.
  long left = 9, top = 9, right = 9, bottom = 9;
  EXPECT_FALSE(history(home_.data_folder()).get_main_rect(left, top, right, bottom));
  EXPECT_EQ(std::vector<long>({left, top, right, bottom}), std::vector<long>({0, 0, 0, 0}));

  // A window on a monitor left of or above the primary one has negative coordinates.
  history(home_.data_folder()).set_main_rect(-1280, -20, 350, 700);
  EXPECT_TRUE(history(home_.data_folder()).get_main_rect(left, top, right, bottom));
  EXPECT_EQ(std::vector<long>({left, top, right, bottom}), std::vector<long>({-1280, -20, 350, 700}));

  // Replaces the whole file. One key is enough for the read to succeed, and the three missing ones
  // become 0.
  std::ofstream(global_file()) << "[Main Rect]\nleft=5\n";
  EXPECT_TRUE(history(home_.data_folder()).get_main_rect(left, top, right, bottom));
  EXPECT_EQ(std::vector<long>({left, top, right, bottom}), std::vector<long>({5, 0, 0, 0}));
}

TEST_F(HistoryTest, ExpandedGroups) {
  // The test makes the account folder itself and does not rely on load_user_history to create it.
  std::filesystem::create_directories(home_.data_folder() / "13800138000");
  {
    history groups(home_.data_folder());
    groups.load_user_history(u"13800138000");
    groups.set_expanded_group_ids({30, 4, 100});
  }
  history groups(home_.data_folder());
  groups.load_user_history(u"13800138000");
  EXPECT_EQ(groups.get_expanded_group_ids(), (std::set<unsigned>{4, 30, 100}));

  std::ofstream(home_.data_folder() / "13800138000" / "history.log")
      << "[Expanded Groups]\n7=\nfriends=\n12abc=\n";
  // Loading the same account again replaces the ids in memory, so 4, 30 and 100 are gone. Leading
  // digits are used and the rest is ignored: "12abc" gives 12, and "friends", with no digits,
  // gives 0.
  groups.load_user_history(u"13800138000");
  EXPECT_EQ(groups.get_expanded_group_ids(), (std::set<unsigned>{0, 7, 12}));
}

TEST_F(HistoryTest, SwitchingAccountsLeaksNothing) {
  std::filesystem::create_directories(home_.data_folder() / "a");
  std::filesystem::create_directories(home_.data_folder() / "b");
  history accounts(home_.data_folder());
  accounts.load_user_history(u"a");
  accounts.set_expanded_group_ids({1, 2});
  accounts.set_edit_rect(1, 2, 3, 4);

  // Loading b must drop a's ids and rectangle from the object, even though b has no history file
  // yet.
  accounts.load_user_history(u"b");
  long left, top, right, bottom;
  EXPECT_EQ(accounts.get_expanded_group_ids(), std::set<unsigned>{});
  EXPECT_FALSE(accounts.get_edit_rect(left, top, right, bottom));
  // Gives b a value of its own, so that a mix-up would show when a is loaded again.
  accounts.set_expanded_group_ids({5});

  accounts.load_user_history(u"a");
  EXPECT_EQ(accounts.get_expanded_group_ids(), (std::set<unsigned>{1, 2}));
  EXPECT_TRUE(accounts.get_edit_rect(left, top, right, bottom));
  EXPECT_EQ(std::vector<long>({left, top, right, bottom}), std::vector<long>({1, 2, 3, 4}));
}

TEST_F(HistoryTest, AccountHistoryStaysInsideTheDataFolder) {
  // Joined to the data folder as it stands, "../x" would climb out of it, so the folder name has
  // to come from account_folder_name.
  const std::string folder = *TeCore::Platform::account_folder_name(u"../x");
  std::filesystem::create_directories(home_.data_folder() / folder);
  std::filesystem::create_directories(home_.data_folder() / "x");
  history accounts(home_.data_folder());
  accounts.load_user_history(u"../x");
  accounts.set_edit_rect(1, 2, 3, 4);
  EXPECT_TRUE(std::filesystem::exists(home_.data_folder() / folder / "history.log"));
  EXPECT_FALSE(std::filesystem::exists(home_.config_home() / "x" / "history.log"));

  accounts.load_user_history(u"");  // no folder: nothing is written anywhere
  accounts.set_edit_rect(5, 6, 7, 8);
  // Counts only the direct entries of the data folder. A file or folder created there for the
  // empty account would raise the count above 3.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.data_folder()), {}), 3);
}

}  // namespace
