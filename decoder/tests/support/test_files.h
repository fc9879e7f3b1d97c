#pragma once
// File helpers for the extractor tests: a temporary folder per test, whole-file
// reads and writes, and running Debian's 7zz to make real archives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace decoder_test {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& data);
// Bytes that compress a little but not to nothing.
std::string sample_data(size_t size, uint32_t seed);

// Runs 7zz with the arguments in the folder; returns its exit code.
int run_7zz(const fs::path& folder, const std::vector<std::string>& args);

// Every regular file below root, as paths relative to root, sorted.
std::vector<std::string> list_tree(const fs::path& root);

}  // namespace decoder_test
