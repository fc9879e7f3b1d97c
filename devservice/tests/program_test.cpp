#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devservice/testing/temp_dir.h"
#include "devservice/testing/test_pki.h"
#include "raw_http.h"
#include "tls_client.h"

extern char** environ;

namespace kilvo::dev {
namespace {

// The simulator program as a child process, its standard output on a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> arguments) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    arguments.insert(arguments.begin(), KILVO_DEVSERVICE_PROGRAM);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
    if (spawned != 0) throw std::runtime_error("cannot start the program");
  }
  ~Program() {
    if (pid_ > 0) stop();
    ::close(output_);
  }

  // The ports from the first `expected` "<listener> <port>" lines.
  std::map<std::string, std::uint16_t> ports(std::size_t expected) {
    std::map<std::string, std::uint16_t> found;
    std::istringstream lines(read_lines(expected));
    std::string name;
    unsigned port = 0;
    while (lines >> name >> port) found[name] = static_cast<std::uint16_t>(port);
    return found;
  }

  // SIGTERM, then the wait status.
  int stop() {
    ::kill(pid_, SIGTERM);
    return wait();
  }

  // Reaps the child; returns its wait status.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  std::string read_lines(std::size_t count) {
    std::string text;
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < count) {
      pollfd watch{output_, POLLIN, 0};
      if (::poll(&watch, 1, 10000) <= 0) break;
      char buffer[256];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  pid_t pid_ = -1;
  int output_ = -1;
};

TEST(DevServiceProgram, PrintsItsPortsServesThemAndEndsOnSigterm) {
  const testing::TestPki pki;
  Program program({"--zrp-port", "0", "--query-port", "0", "--tls-port", "0", "--cert",
                   pki.server().certificate_chain_file, "--key", pki.server().private_key_file});
  auto ports = program.ports(3);
  ASSERT_EQ(ports.size(), 3u);
  for (const char* plain : {"zrp", "query"}) {
    const auto reply = test::split_reply(test::raw_exchange(ports[plain], test::post_request("/", "")).bytes);
    EXPECT_EQ(reply.status_line, "HTTP/1.1 404 Not Found") << plain;
  }
  const auto tls = test::tls_exchange(ports["tls"], pki.ca_file(), "localhost", test::post_request("/", ""));
  EXPECT_TRUE(tls.handshake_ok) << tls.error;
  const int status = program.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DevServiceProgram, RejectsAWrongCommandLine) {
  Program program({"--zrp-port"});
  const int status = program.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(DevServiceProgram, AnswersFromTheDataFileItLoads) {
  const testing::TempDir folder;
  std::ofstream(folder.file("model.json"))
      << R"({"accounts":[{"account":"a","session":"S9","contacts":[{"id":4,"last_name":"Li"}]}]})";
  Program program({"--zrp-port", "0", "--query-port", "0", "--data", folder.file("model.json")});
  auto ports = program.ports(2);
  const auto reply = test::split_reply(
      test::raw_exchange(ports["query"], test::post_request("/fetch_data.php?ssid=S9&flag=1", "")).bytes);
  std::string expected;
  for (const char c : std::string(R"({"contacts":[[4,"Li","",0,0,0,"Li","",[]]]})")) expected += {c, '\0'};
  EXPECT_EQ(reply.body, expected);
  EXPECT_EQ(program.stop(), 0);
}

TEST(DevServiceProgram, RefusesADataFileItCannotRead) {
  const testing::TempDir folder;
  std::ofstream(folder.file("model.json")) << R"({"accounts":[{"password":"no account name"}]})";
  for (const std::string& file : {folder.file("model.json"), folder.file("missing.json")}) {
    Program program({"--zrp-port", "0", "--query-port", "0", "--data", file});
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << file;
  }
}

}  // namespace
}  // namespace kilvo::dev
