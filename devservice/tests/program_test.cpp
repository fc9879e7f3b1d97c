/*
 * Runs the built simulator as a child process and checks it from outside, through its output, exit
 * status and ports. A test starts a Program, takes the listener ports from its first output lines,
 * talks to them over plain HTTP or TLS, and then stops it or waits for it to end. The control
 * tests start a second, short-lived Program as the client of the first. Ports are requested as 0,
 * so the system picks free ones and the printed numbers are the only way to find them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devservice/testing/temp_dir.h"
#include "devservice/testing/test_pki.h"
#include "raw_http.h"
#include "tls_client.h"

// POSIX leaves this declaration to the program; it hands the test's own environment on to the
// child.
extern char** environ;

namespace kilvo::dev {
namespace {

// The simulator program as a child process, its standard output on a pipe.
class Program {
 public:
  // Starts the child at once. The parent gives up its write end, so reading reaches the end of
  // output once the child has exited.
  explicit Program(std::vector<std::string> arguments) {
    int pipe_ends[2];
    // Close-on-exec keeps both original ends out of any child. Without it, a second Program
    // started meanwhile would inherit them and could hold the pipe open. The copy made by dup2
    // lacks the flag, so the child keeps its standard output.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    arguments.insert(arguments.begin(), KILVO_DEVSERVICE_PROGRAM);
    std::vector<char*> argv;
    // The pointers lead into the strings of `arguments`, so the program path has to be inserted
    // before this loop and the vector left alone until the spawn.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
    // posix_spawn returns the error number itself and does not set errno for it.
    if (spawned != 0) throw std::runtime_error("cannot start the program");
  }
  ~Program() {
    // A child already reaped has pid_ at -1 and is not signalled again.
    if (pid_ > 0) stop();
    ::close(output_);
  }

  // The ports from the first `expected` "<listener> <port>" lines.
  std::map<std::string, std::uint16_t> ports(std::size_t expected) {
    // Call this before line() or rest(): it reads fresh output without looking at pending_, and
    // may overwrite it.
    std::map<std::string, std::uint16_t> found;
    std::string text = read_lines(expected);
    // Keep what follows the expected lines for line().
    std::size_t end = 0;
    // Moves `end` just past the last expected line. With one expected line and "ctl 5\nca x\n"
    // read, it ends at 6 and "ca x\n" is kept for line().
    for (std::size_t i = 0; i < expected && end != std::string::npos; ++i) {
      end = text.find('\n', end);
      if (end != std::string::npos) ++end;
    }
    if (end != std::string::npos && end < text.size()) {
      pending_ = text.substr(end);
      text.resize(end);
    }
    std::istringstream lines(text);
    std::string name;
    // Extraction stops at the first line whose second word is not a number, so fewer entries than
    // expected can come back; tests check the count.
    unsigned port = 0;
    while (lines >> name >> port) found[name] = static_cast<std::uint16_t>(port);
    return found;
  }

  // The next whole line of output, without its end.
  std::string line() {
    // Starts with what an earlier read left over. With "ca /t" pending and "mp/x\nrest" arriving,
    // it returns "ca /tmp/x" and keeps "rest".
    std::string text = pending_;
    while (text.find('\n') == std::string::npos) {
      const std::string more = read_lines(1);
      // Nothing more came, by end of output or timeout; the unfinished line is returned as it is.
      if (more.empty()) break;
      text += more;
    }
    const std::size_t end = text.find('\n');
    pending_ = end == std::string::npos ? std::string() : text.substr(end + 1);
    return text.substr(0, end);
  }

  // The output up to its end.
  std::string rest() {
    // No output has that many line ends, so reading goes on until the child closes its output or
    // stays silent for the time limit.
    std::string text = pending_ + read_lines(static_cast<std::size_t>(-1));
    pending_.clear();
    return text;
  }

  // SIGTERM, then the wait status.
  int stop() {
    ::kill(pid_, SIGTERM);
    return wait();
  }

  // Reaps the child; returns its wait status.
  int wait() {
    // Blocks without a time limit, so the child must be ending by itself or have been signalled.
    // The result is the raw status, which is 0 just for a normal exit with code 0.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped for the destructor. stop() must not follow, because kill() with -1
    // signals every process the user may signal.
    pid_ = -1;
    return status;
  }

 private:
  // Returns at least `count` lines unless output ends or times out. It reads in blocks, so text
  // beyond the last wanted line can come along, and the callers have to keep it.
  std::string read_lines(std::size_t count) {
    std::string text;
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < count) {
      pollfd watch{output_, POLLIN, 0};
      // The limit applies to each wait for data, not to the whole call.
      if (::poll(&watch, 1, 60000) <= 0) break;  // generous for a loaded machine
      char buffer[256];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;  // read beyond the last line taken
};

TEST(DevServiceProgram, PrintsItsPortsServesThemAndEndsOnSigterm) {
  const testing::TestPki pki;
  // Five listeners are asked for, each printing one line, so five lines are awaited.
  Program program({"--zrp-port", "0", "--query-port", "0", "--web-port", "0", "--tls-port", "0", "--ctl-port",
                   "0", "--cert", pki.server().certificate_chain_file, "--key",
                   pki.server().private_key_file});
  auto ports = program.ports(5);
  ASSERT_EQ(ports.size(), 5u);
  // Each plain listener must answer an unknown path with its own 404, which shows that the printed
  // port really is served.
  for (const char* plain : {"zrp", "query", "web"}) {
    const auto reply = test::split_reply(test::raw_exchange(ports[plain], test::post_request("/", "")).bytes);
    EXPECT_EQ(reply.status_line, "HTTP/1.1 404 Not Found") << plain;
  }
  const auto page = test::split_reply(
      test::raw_exchange(ports["web"], test::post_request("/reset_password.php", "")).bytes);
  EXPECT_EQ(page.status_line, "HTTP/1.1 200 OK");
  const auto tls = test::tls_exchange(ports["tls"], pki.ca_file(), "localhost", test::post_request("/", ""));
  EXPECT_TRUE(tls.handshake_ok) << tls.error;
  const int status = program.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Writes the lowest byte first: le(4097, 2) gives 01 10. `width` may be at most 4, since a 32-bit
// value cannot be shifted further.
std::string le(std::uint32_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// Puts the length in bytes, not characters, before the text: "p" becomes 02 00 70 00. The braces
// build a two-character string, so the zero byte is kept.
std::string string16(std::string_view ascii) {
  std::string out = le(static_cast<std::uint32_t>(ascii.size() * 2), 2);
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// A sign-in frame (Cmd 7) with no session yet.
std::string sign_in_frame(std::string_view account, std::string_view password) {
  // The length field in the header must equal the size of this body. For "a" and "p" that is 1 + 2
  // + 4 + 4 = 11.
  const std::string body = le(0, 1) + string16("") + string16(account) + string16(password);
  return le(7, 2) + std::string(36, '0') + le(0, 4) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(DevServiceProgram, DemoMakesItsCertificateAndSignsInTheDemoAccount) {
  Program program({"--demo", "--zrp-port", "0", "--query-port", "0", "--web-port", "0", "--tls-port", "0",
                   "--ctl-port", "0"});
  // Four lines although five listeners start: the line after these must be the CA line, which
  // ports() could not parse as a number.
  auto lines = program.ports(4);
  ASSERT_EQ(lines.count("tls"), 1u);
  // The CA line names a file, not a port: read it from the same output.
  const std::string ca = program.line();
  // rfind with position 0 tests for a prefix; substr(3) below then cuts it off to leave the file
  // name.
  ASSERT_EQ(ca.rfind("ca ", 0), 0u) << ca;
  // The typed password and its remembered digest both sign in; a wrong one does not.
  for (const auto& [password, code] : std::vector<std::pair<std::string, char>>{
           {"demo", 0}, {"89e495e7941cf9e40e6980d14a16bf023ccd4c91", 0}, {"wrong", 2}}) {
    const auto tls =
        test::tls_exchange(lines["tls"], ca.substr(3), "localhost",
                           test::post_request("/zrp/msg/", sign_in_frame("13800000000", password)));
    ASSERT_TRUE(tls.handshake_ok) << tls.error;
    const auto reply = test::split_reply(tls.bytes);
    // Byte 10, read below, holds the outcome of the sign-in: 0 for accepted, 2 for a wrong
    // password. A shorter body must stop the test here.
    ASSERT_GE(reply.body.size(), 11u);
    EXPECT_EQ(reply.body.substr(0, 2), le(4097, 2));
    EXPECT_EQ(reply.body[10], code) << password;
  }
  const int status = program.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// An option without its value ends the program by itself with 2, apart from the 1 used for a data
// file that cannot be loaded. Hence wait() and no signal.
TEST(DevServiceProgram, RejectsAWrongCommandLine) {
  Program program({"--zrp-port"});
  const int status = program.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(DevServiceProgram, AnswersFromTheDataFileItLoads) {
  const testing::TempDir folder;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program opens it.
  std::ofstream(folder.file("model.json"))
      << R"({"accounts":[{"account":"a","session":"S9","contacts":[{"id":4,"last_name":"Li"}]}]})";
  Program program({"--zrp-port", "0", "--query-port", "0", "--web-port", "0", "--ctl-port", "0", "--data",
                   folder.file("model.json")});
  auto ports = program.ports(4);
  const auto reply = test::split_reply(
      test::raw_exchange(ports["query"], test::post_request("/fetch_data.php?ssid=S9&flag=1", "")).bytes);
  std::string expected;
  // Widens the ASCII text to two bytes per character, low byte first, as the page sends it. The
  // contact keeps its identifier 4, and its display name comes from the last name alone.
  for (const char c : std::string(R"({"contacts":[[4,"Li","",0,0,0,"Li","",[]]]})")) expected += {c, '\0'};
  EXPECT_EQ(reply.body, expected);
  EXPECT_EQ(program.stop(), 0);
}

// One file breaks the format and the other does not exist; both must end the program with 1 before
// it serves anything.
TEST(DevServiceProgram, RefusesADataFileItCannotRead) {
  const testing::TempDir folder;
  std::ofstream(folder.file("model.json")) << R"({"accounts":[{"password":"no account name"}]})";
  for (const std::string& file : {folder.file("model.json"), folder.file("missing.json")}) {
    Program program(
        {"--zrp-port", "0", "--query-port", "0", "--web-port", "0", "--ctl-port", "0", "--data", file});
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << file;
  }
}

TEST(DevServiceProgram, HelpListsTheControlCommands) {
  Program program({"--help"});
  // Read to the end before waiting: a child blocked on a full pipe would never exit.
  const std::string help = program.rest();
  const int status = program.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Each name must start a line and be followed by a space, so "offline" cannot pass for "online".
  for (const char* command : {"push-sms", "offline", "online", "status", "refuse-sends", "hold-sends",
                              "release-sends", "fail-sends", "sync", "signed-in-elsewhere", "close-sessions",
                              "hold-sign-ins", "release-sign-ins", "delay-queries"})
    EXPECT_NE(help.find(std::string("\n") + command + " "), std::string::npos) << command << " in:\n" << help;
}

// `kilvo-devservice ctl ...` against a running simulator: its answer and exit status.
std::pair<std::string, int> control(std::uint16_t port, std::vector<std::string> command) {
  // The arguments reach the client without a shell, so a message with spaces stays one argument.
  // An exit status of -1 means that the client did not exit normally.
  command.insert(command.begin(), {"ctl", "--port", std::to_string(port)});
  Program client(command);
  const std::string answer = client.line();
  const int status = client.wait();
  return {answer, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(DevServiceProgram, ItsControlPortPushesAnSmsThatThePagesThenShow) {
  const testing::TempDir folder;
  std::ofstream(folder.file("model.json")) << R"({"accounts":[{"account":"a","session":"S9"}]})";
  Program program({"--zrp-port", "0", "--query-port", "0", "--web-port", "0", "--ctl-port", "0", "--data",
                   folder.file("model.json")});
  auto ports = program.ports(4);
  ASSERT_EQ(ports.count("ctl"), 1u);
  const auto [answer, code] = control(ports["ctl"], {"push-sms", "10086", "hello from the phone"});
  EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;
  EXPECT_EQ(code, 0);
  // The session is preset in the data file, so the page can be asked without signing in first.
  const auto unread = test::split_reply(
      test::raw_exchange(ports["query"], test::post_request("/getUnreadMessages.php?ssid=S9", "")).bytes);
  std::string expected;
  for (const char c : std::string("hello from the phone")) expected += {c, '\0'};
  EXPECT_NE(unread.body.find(expected), std::string::npos);
  // What the simulator cannot do fails with its reason; so does a port nobody serves.
  const auto refused = control(ports["ctl"], {"hold-sends"});
  EXPECT_EQ(refused.first, "error: hold-sends needs the demo phone (--demo)");
  EXPECT_EQ(refused.second, 1);
  EXPECT_EQ(program.stop(), 0);
  // The port number is still known but its server has ended, so the client must fail to connect
  // and exit with 1.
  EXPECT_EQ(control(ports["ctl"], {"offline"}).second, 1);
}

// A client's sign-in waits while the control holds sign-ins, so that a test
// of the program can look at it signing in; the control says when it waits.
TEST(DevServiceProgram, ItsControlPortHoldsSignInAnswersUntilReleased) {
  using namespace std::chrono_literals;
  const testing::TempDir folder;
  std::ofstream(folder.file("model.json")) << R"({"accounts":[{"account":"a","password":"p"}]})";
  Program program({"--zrp-port", "0", "--query-port", "0", "--web-port", "0", "--ctl-port", "0", "--data",
                   folder.file("model.json")});
  auto ports = program.ports(4);
  // The answer counts the sign-ins now waiting. Repeating the command changes nothing else, so the
  // loop below uses it to ask for that count.
  ASSERT_EQ(control(ports["ctl"], {"hold-sign-ins"}).first, "ok 0");
  std::atomic<bool> answered{false};
  std::string bytes;
  std::thread client([&] {
    const std::string request = test::post_request("/zrp/msg/", sign_in_frame("a", "p"));
    // The 120 s limit outlasts the 60 s polling below, so the held exchange does not give up
    // first.
    bytes = test::raw_exchange(ports["zrp"], request, 120s).bytes;
    answered = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  bool waits = false;
  while (!waits && std::chrono::steady_clock::now() < deadline) {
    waits = control(ports["ctl"], {"hold-sign-ins"}).first == "ok 1";
    if (!waits) std::this_thread::sleep_for(20ms);
  }
  // EXPECT and not ASSERT: returning before join() would destroy a running thread object and
  // terminate the test program.
  EXPECT_TRUE(waits) << "waited for the sign-in to wait";
  EXPECT_FALSE(answered);
  EXPECT_EQ(control(ports["ctl"], {"release-sign-ins"}).first, waits ? "ok 1" : "ok 0");
  // After the join, `bytes` can be read without a lock; until then the client thread may be
  // writing it.
  client.join();
  const auto reply = test::split_reply(bytes);
  ASSERT_GE(reply.body.size(), 11u);
  EXPECT_EQ(reply.body[10], 0) << "signed in";
  EXPECT_EQ(program.stop(), 0);
}

}  // namespace
}  // namespace kilvo::dev
