// One copy per user and session, checked with two real processes.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

// Exercises the one-copy lock and its socket in two ways: a spawned probe program stands for a
// whole second process, and several objects in this process stand for copies that compete. A probe
// is followed through its standard output and its exit code. Within this process a test first
// takes the lock with acquire, then starts listen, and then plays the client against the socket
// path. The fixture gives the locks and sockets a folder of their own.
extern char** environ;

namespace TeGui {
namespace {

// A spawned probe and the read end of its output. The test that starts it must reap pid with
// wait_exit and close out.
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
  // The child has its own copy of the write end. While this one stayed open, read_line could never
  // see end of file and would hang on a probe that ended without printing.
  close(fds[1]);
  started.out = fdopen(fds[0], "r");
  return started;
}

// Blocks until a whole line or end of file. The newline stays in the result, so callers compare
// with "ready\n"; an empty string means the probe ended without a line.
std::string read_line(FILE* in) {
  char line[512] = {};
  return std::fgets(line, sizeof line, in) ? std::string(line) : std::string();
}

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal gives -1, which no exit code can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's locks.
    folder = std::filesystem::temp_directory_path() / ("tegui-instance-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(SingleInstance, SecondStartRaisesTheFirstAndEndsWithZero) {
  child first = start_probe(folder, "tevaro-unique-guid-test");
  // Waiting for this line is what orders the two starts: the probe prints it only after listen
  // succeeded, so the second copy finds both the lock taken and someone to ask.
  ASSERT_EQ(read_line(first.out), "ready\n");
  child second = start_probe(folder, "tevaro-unique-guid-test");
  EXPECT_EQ(wait_exit(second.pid), 0);
  EXPECT_EQ(read_line(first.out), "shown\n");
  // Zero comes from the show callback; a probe nobody asked would end with 3 after its 20 seconds.
  EXPECT_EQ(wait_exit(first.pid), 0);
  std::fclose(first.out);
  std::fclose(second.out);
}

TEST_F(SingleInstance, OtherSessionsAndStaleSocketsDoNotCount) {
  single_instance a(folder, "tevaro-unique-guid-1");
  single_instance b(folder, "tevaro-unique-guid-2");
  ASSERT_TRUE(a.acquire());
  EXPECT_TRUE(b.acquire());
  // The same name is refused even inside one process, so the lock counts per object.
  single_instance again(folder, "tevaro-unique-guid-1");
  EXPECT_FALSE(again.acquire());
  // Nobody listens yet: a later copy finds no one to raise.
  EXPECT_FALSE(again.ask_running_copy_to_show());
  // A socket file left by a copy that crashed is replaced.
  std::FILE* stale = std::fopen(b.socket_path().c_str(), "w");
  std::fclose(stale);
  // An existing file at the path would make a plain bind fail, so this passes only if listen
  // clears it first. Holding the lock is what shows that no live copy owns the file.
  EXPECT_TRUE(b.listen([] {}));
}

// A client that connects and says nothing.
int connect_silently(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // A connect to a Unix stream socket succeeds once it is queued, before the listener accepts it.
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// True while a connection to the socket this process listens on at `path`
// waits to be accepted.
bool connection_waiting(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int listening = 0;
    socklen_t size = sizeof listening;
    // Descriptors that are not sockets fail the call. Accepted connections carry the same path as
    // the listener, and only this flag tells them apart.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_un name{};
    socklen_t name_size = sizeof name;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&name), &name_size) != 0 || name.sun_family != AF_UNIX ||
        path != name.sun_path)
      continue;
    pollfd waiting{fd, POLLIN, 0};
    // A listening socket polls readable while its queue holds a connection; the zero timeout only
    // looks and never waits.
    return poll(&waiting, 1, 0) == 1;
  }
  ADD_FAILURE() << "nothing listens on " << path;
  return false;
}

// Set when the running copy was asked to show.
struct show_flag {
  std::mutex mutex;
  std::condition_variable changed;
  bool shown = false;
  void set() {
    std::lock_guard lock(mutex);
    shown = true;
    changed.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex);
    // The predicate also covers a set() that came before the wait; false means 20 seconds passed
    // without one.
    return changed.wait_for(lock, std::chrono::seconds(20), [this] { return shown; });
  }
};

TEST_F(SingleInstance, ASilentClientIsDroppedAndTheNextOneIsServed) {
  single_instance first(folder, "tevaro-unique-guid-silent");
  first.set_client_limit(std::chrono::milliseconds(50));
  show_flag flag;
  ASSERT_TRUE(first.acquire());
  ASSERT_TRUE(first.listen([&flag] { flag.set(); }));
  int silent = connect_silently(first.socket_path());
  single_instance later(folder, "tevaro-unique-guid-silent");
  EXPECT_TRUE(later.ask_running_copy_to_show());
  EXPECT_TRUE(flag.wait());
  char byte = 0;
  // Zero is end of file, so the other side closed the connection; no byte was ever sent.
  EXPECT_EQ(read(silent, &byte, 1), 0) << "the silent client was closed";
  close(silent);
}

// The exit joins the listener: a client that never writes must not hold it.
TEST_F(SingleInstance, TheExitDoesNotWaitForASilentClient) {
  single_instance first(folder, "tevaro-unique-guid-exit");
  // Far longer than the test, so that the limit running out cannot be what frees the listener.
  first.set_client_limit(std::chrono::minutes(10));
  ASSERT_TRUE(first.acquire());
  ASSERT_TRUE(first.listen([] {}));
  int silent = connect_silently(first.socket_path());
  // The listener has taken the client (and waits for its byte) when the exit starts.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (connection_waiting(first.socket_path()) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
  ASSERT_FALSE(connection_waiting(first.socket_path())) << "the listener never took the client";
  first.stop_listening();  // before the mend this never returned
  close(silent);
}

TEST_F(SingleInstance, ALockHolderThatDoesNotAnswerIsReportedNotObeyed) {
  single_instance holder(folder, "tevaro-unique-guid-mute");
  ASSERT_TRUE(holder.acquire());  // holds the lock, never listens
  child later = start_probe(folder, "tevaro-unique-guid-mute");
  std::string line = read_line(later.out);
  EXPECT_EQ(wait_exit(later.pid), 1);
  EXPECT_NE(line.find("does not answer"), std::string::npos) << line;
  EXPECT_NE(line.find(holder.lock_path()), std::string::npos) << line;
  std::fclose(later.out);
}

TEST_F(SingleInstance, AFailedListenSaysWhy) {
  // 120 characters fit in one folder name but not in the 108 bytes Linux gives a socket path. The
  // lock is still taken and only listen fails.
  single_instance deep(folder.string() + "/" + std::string(120, 'd'), "tevaro-unique-guid-x");
  std::filesystem::create_directories(folder.string() + "/" + std::string(120, 'd'));
  ASSERT_TRUE(deep.acquire());
  EXPECT_FALSE(deep.listen([] {}));
  EXPECT_NE(deep.error().find("cannot listen on"), std::string::npos) << deep.error();
}

// Only a 0700 folder of this user, not a link, holds the lock and socket.
TEST_F(SingleInstance, TheFallbackFolderIsPrivate) {
  const std::string fresh = folder / "fresh";
  EXPECT_EQ(private_folder(fresh), fresh);
  struct stat info {};
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const std::string open_folder = folder / "open";
  std::filesystem::create_directory(open_folder);
  // Set explicitly, because the umask decides the mode of a newly created folder.
  chmod(open_folder.c_str(), 0755);
  EXPECT_EQ(private_folder(open_folder), "");

  const std::string link = folder / "link";
  // The target has just passed the check itself, so only the link can be the reason for the
  // refusal.
  std::filesystem::create_directory_symlink(fresh, link);
  EXPECT_EQ(private_folder(link), "");

  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied before the variable is removed, since the pointer from getenv may not outlive that.
  const std::string saved = runtime ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", folder.c_str(), 1);
  EXPECT_EQ(instance_folder(), (folder / ("tegui-" + std::to_string(getuid()))).string());
  chmod(instance_folder().c_str(), 0777);  // as another user could have left it
  EXPECT_EQ(instance_folder(), "");
  // The empty folder name is passed on as it is: acquire must fail on it and not lock somewhere
  // else.
  single_instance nowhere(instance_folder(), instance_base_name());
  EXPECT_FALSE(nowhere.acquire());
  EXPECT_NE(nowhere.error().find("no private folder"), std::string::npos);
  unsetenv("TMPDIR");
  if (!saved.empty()) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// One display, one copy, whatever the desktop session says.
TEST(InstanceName, IsKeyedOnTheDisplayAlone) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  // Removed first because it wins over DISPLAY when both are set, as the last check shows.
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":5/../x", 1);
  setenv("XDG_SESSION_ID", "c2", 1);
  const std::string with_session = instance_base_name();
  unsetenv("XDG_SESSION_ID");
  EXPECT_EQ(instance_base_name(), with_session);
  // The colon, both slashes and both dots each become an underscore, so ":5/../x" gives "_5____x"
  // and a display name cannot lead out of the folder. The hyphen in "wayland-0" is kept.
  EXPECT_EQ(with_session, "tevaro-unique-guid-_5____x");
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_EQ(instance_base_name(), "tevaro-unique-guid-wayland-0");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace TeGui
