// One copy per user and session, checked with two real processes.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace TeGui {
namespace {

struct child {
  pid_t pid = 0;
  FILE* out = nullptr;
};

child start_probe(const std::string& folder, const std::string& name) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string program = SINGLE_INSTANCE_PROBE;
  char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(name.c_str()),
                  nullptr};
  child started;
  EXPECT_EQ(posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  started.out = fdopen(fds[0], "r");
  return started;
}

std::string read_line(FILE* in) {
  char line[64] = {};
  return std::fgets(line, sizeof line, in) ? std::string(line) : std::string();
}

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("tegui-instance-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(SingleInstance, SecondStartRaisesTheFirstAndEndsWithZero) {
  child first = start_probe(folder, "tevaro-unique-guid-test");
  ASSERT_EQ(read_line(first.out), "ready\n");
  child second = start_probe(folder, "tevaro-unique-guid-test");
  EXPECT_EQ(wait_exit(second.pid), 0);
  EXPECT_EQ(read_line(first.out), "shown\n");
  EXPECT_EQ(wait_exit(first.pid), 0);
  std::fclose(first.out);
  std::fclose(second.out);
}

TEST_F(SingleInstance, OtherSessionsAndStaleSocketsDoNotCount) {
  single_instance a(folder, "tevaro-unique-guid-1");
  single_instance b(folder, "tevaro-unique-guid-2");
  ASSERT_TRUE(a.acquire());
  EXPECT_TRUE(b.acquire());
  single_instance again(folder, "tevaro-unique-guid-1");
  EXPECT_FALSE(again.acquire());
  // Nobody listens yet: a later copy finds no one to raise.
  EXPECT_FALSE(again.ask_running_copy_to_show());
  // A socket file left by a copy that crashed is replaced.
  std::FILE* stale = std::fopen(b.socket_path().c_str(), "w");
  std::fclose(stale);
  EXPECT_TRUE(b.listen([] {}));
}

TEST(InstanceName, NamesTheDesktopSession) {
  setenv("XDG_SESSION_ID", "c2/../x", 1);
  EXPECT_EQ(instance_base_name(), "tevaro-unique-guid-c2____x");
  unsetenv("XDG_SESSION_ID");
}

}  // namespace
}  // namespace TeGui
