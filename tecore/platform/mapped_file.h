#pragma once
// A whole file mapped read-only, so that a large package is verified without
// being copied into memory.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace TeCore::Platform {

class mapped_file {
 public:
  // An empty view when the file cannot be opened or mapped; an empty file
  // maps to an empty view as well.
  explicit mapped_file(const std::filesystem::path& file);
  ~mapped_file();
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;

  bool is_open() const { return open_; }
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool open_ = false;
};

}  // namespace TeCore::Platform
