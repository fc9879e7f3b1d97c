#pragma once
// A private folder for a fuzz target's process, removed when the process
// ends, and the checks the file targets make on it. It lives in memory where
// the system offers a memory file system: the targets write and flush whole
// files for every input, which on a disk would make a run of thousands of
// inputs take minutes.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix) {
    std::string pattern = (parent() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) __builtin_trap();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // An empty data folder inside, made anew for each input.
  std::filesystem::path fresh_data_folder() const {
    const std::filesystem::path data = path_ / "data";
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    std::filesystem::create_directories(data);
    return data;
  }

  // Whether the data folder is the only thing the input made here: a name read
  // from a file must never lead a write out of the data folder.
  bool holds_only_data_folder() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      if (entry.path().filename() != "data") return false;
    return true;
  }

 private:
  static std::filesystem::path parent() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK | X_OK) == 0)
      return memory;
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) __builtin_trap();
}

}  // namespace fuzz
