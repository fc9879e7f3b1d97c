/*
 * Gives tests a scratch folder, repeatable sample bytes, whole-file access, a child process for
 * 7zz and a sorted listing with which to compare an extracted tree.
 */
#include "support/test_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace decoder_test {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "decoder-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the string then holds the new folder's path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all does not throw on file system errors; an exception leaving a
  // destructor would end the program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string sample_data(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ", "zeta ", "eta\n"};
  std::string data;
  data.reserve(size + 16);
  while (data.size() < size) {
    // About one step in four adds a random byte, the others a word from the list; the same seed
    // gives the same bytes.
    if (rng() % 4 == 0) {
      data.push_back(static_cast<char>(rng()));
    } else {
      data += kWords[rng() % 7];
    }
  }
  data.resize(size);
  return data;
}

int run_7zz(const fs::path& folder, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // _exit leaves the child without flushing stdio buffers copied from the parent; 126 means the
    // folder could not be entered, 127 that 7zz did not start.
    if (chdir(folder.c_str()) != 0) _exit(126);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv{const_cast<char*>("7zz")};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp("7zz", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> list_tree(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(entry.path(), root).string();
    // Folders are listed too, with a trailing slash.
    files.push_back(entry.is_directory() ? rel + "/" : rel);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace decoder_test
