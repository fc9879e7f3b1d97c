#pragma once
// Runs a test program as a child process with its own HOME and XDG folders,
// and collects what it wrote.

#include <chrono>
#include <string>
#include <vector>

namespace TeCoreTest {

struct child_result {
  int exit_code = -1;  // -1 when it did not exit normally (a signal, the time limit)
  std::string output;  // standard output and standard error together
};

// Runs `program` with `arguments`; HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// point into `home`, which must exist. Kills the child after `limit`.
child_result run_child(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& home, std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace TeCoreTest
