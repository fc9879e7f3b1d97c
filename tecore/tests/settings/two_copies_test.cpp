// Two copies of the program (one per display) share the data folder: each
// save must keep what the other stored. Every case forks two real processes
// that load their files first and then save different keys many times over.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "tecore/settings/history.h"
#include "tecore/settings/setting.h"
#include "tecore/util/utf.h"
#include "temp_config_home.h"

namespace {

// Each copy saves this many times, which gives the two processes many chances to overlap. The
// parent later looks for the last values, such as port "150".
constexpr int kSaves = 150;

// Runs `work(copy)` for copies 0 and 1 in two child processes. Each child
// first runs `prepare(copy)` (loading the files), then waits until both are
// prepared, so both images are older than every save.
void run_two_copies(const std::function<void(int)>& prepare, const std::function<void(int)>& work) {
  // The two pipes form a start gate: each child reports on `ready` once it is prepared, then
  // blocks on `go` until the parent has heard from both.
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t children[2];
  for (int copy = 0; copy < 2; ++copy) {
    children[copy] = ::fork();
    ASSERT_GE(children[copy], 0);
    if (children[copy] == 0) {
      prepare(copy);
      char byte = 'r';
      // A child that cannot use the pipes leaves with status 3, which the parent reports as a
      // failure. `_exit` skips the destructors and exit handlers that the child inherited through
      // `fork`, so cleaning up stays with the parent.
      if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(3);
      work(copy);
      ::_exit(0);
    }
  }
  char bytes[2];
  // A read may return one byte or both, depending on how the children are timed, so bytes are
  // counted rather than reads.
  for (int got = 0; got < 2;) {
    const ssize_t n = ::read(ready[0], bytes, sizeof bytes);
    ASSERT_GT(n, 0) << "waiting for both copies to load their files";
    got += static_cast<int>(n);
  }
  // One byte for each child: a child reads exactly one, so both are released by this single write.
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  // Both children are reaped before the function returns, so the caller reads the files only after
  // the last save.
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

TeCore::Mdl::User user_of(std::u16string account, std::u16string password) {
  TeCore::Mdl::User user;
  user.account = std::move(account);
  user.password = std::move(password);
  return user;
}

TEST(TwoCopies, SettingsSavedByBothKeepEveryKey) {
  TeCoreTest::TempConfigHome home;
  // The parent's pointer stays null. `prepare` runs after the fork, so each child fills its own
  // copy of it and shares nothing with the other but the folder.
  std::unique_ptr<TeCore::setting> settings;
  run_two_copies([&](int) { settings = std::make_unique<TeCore::setting>(home.data_folder()); },
                 [&](int copy) {
                   // The copies write different keys. A copy that wrote back its whole image from
                   // before the start would undo the other's keys, and the checks below would see
                   // it.
                   for (int i = 1; i <= kSaves; ++i) {
                     if (copy == 0) {
                       settings->setProxy(u"proxy.local", TeCore::utf8_to_utf16(std::to_string(i)), u"user",
                                          u"proxy secret");
                       settings->set_auto_login(user_of(u"13800138000", u"password"), true);
                     } else {
                       settings->set_delta(static_cast<unsigned>(i));
                     }
                   }
                 });

  // A new object in the parent takes its values from the files, so it shows what was stored and
  // not what a child held in memory.
  const TeCore::setting read(home.data_folder());
  const tvr_proxy proxy = read.getProxy();
  EXPECT_EQ(proxy.port, std::to_string(kSaves));
  EXPECT_EQ(proxy.password, "proxy secret");
  EXPECT_EQ(read.get_delta(), static_cast<unsigned>(kSaves));
  TeCore::Mdl::User user;
  bool enable = false;
  read.get_auto_login(user, enable);
  EXPECT_EQ(user.account, u"13800138000");
  EXPECT_TRUE(enable);
}

TEST(TwoCopies, HistorySavedByBothKeepsEveryKey) {
  TeCoreTest::TempConfigHome home;
  std::unique_ptr<TeCore::history> history;
  run_two_copies([&](int) { history = std::make_unique<TeCore::history>(home.data_folder()); },
                 [&](int copy) {
                   // The prefixes keep the names distinct: a0 to a149 and b0 to b149, 300 in all.
                   const std::u16string prefix = copy == 0 ? u"a" : u"b";
                   for (int i = 0; i < kSaves; ++i) {
                     history->set_recent_user(prefix + TeCore::utf8_to_utf16(std::to_string(i)));
                     // Only copy 1 stores the rectangle. Its last save has i = 149, so the right
                     // edge ends at 249.
                     if (copy == 1) history->set_main_rect(i, i, i + 100, i + 100);
                   }
                 });

  TeCore::history read(home.data_folder());
  const std::vector<std::u16string> users = read.get_recent_users();
  // The set answers the lookups below, while the list's own size is compared with 300. If all 300
  // names are present and the size is 300, none is doubled.
  const std::set<std::u16string> names(users.begin(), users.end());
  EXPECT_EQ(users.size(), 2u * kSaves) << "no name lost or doubled";
  for (int i = 0; i < kSaves; ++i) {
    for (const char16_t* prefix : {u"a", u"b"})
      EXPECT_TRUE(names.count(prefix + TeCore::utf8_to_utf16(std::to_string(i)))) << "lost a recent user";
  }
  long left = 0, top = 0, right = 0, bottom = 0;
  EXPECT_TRUE(read.get_main_rect(left, top, right, bottom));
  EXPECT_EQ(right, kSaves - 1 + 100);
}

}  // namespace
