/*
 * Runs a program under a home folder of its own and a time limit, and hands back its exit code and
 * printed text. run_child prepares the environment and arguments, spawns the child with its output
 * sent to a file in that home, polls until it ends or is killed, and then reads the file.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace TeCoreTest {
namespace {

// Inherited HOME and XDG_ entries are dropped before the new ones are added, so no name appears
// twice with conflicting values.
std::vector<std::string> child_environment(const std::string& home) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.starts_with("HOME=") || text.starts_with("XDG_")) continue;
    env.push_back(text);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
  return env;
}

// The result points into the given strings, which must stay alive and unchanged until the spawn.
// The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Gives -1 both for a child ended by a signal and for one past the limit; the latter is killed and
// then reaped, so no zombie stays.
int wait_with_limit(pid_t child, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

child_result run_child(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& home, std::chrono::seconds limit) {
  // With a file, unlike a pipe, a talkative child cannot block while the parent only waits.
  const std::string output_file = home + "/child-output.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open, or errors would go to the parent's output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = child_environment(home);
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);

  child_result result;
  pid_t child = 0;
  // posix_spawn returns the error number itself, so errno is not consulted.
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.output = std::string("spawn failed: ") + std::strerror(spawned);
    return result;
  }
  result.exit_code = wait_with_limit(child, limit);
  std::ifstream in(output_file);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

}  // namespace TeCoreTest
