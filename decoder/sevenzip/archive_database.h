#pragma once
// The archive database as read from the headers, plus the derived tables the
// extraction needs (where each folder's packed data starts, which items each
// folder produces).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sevenzip {

inline constexpr uint32_t kNoFolder = UINT32_MAX;

struct Coder {
  std::vector<uint8_t> method_id;
  uint32_t num_in_streams = 1;
  uint32_t num_out_streams = 1;
  std::vector<uint8_t> properties;
};

struct BindPair {
  uint32_t in_index = 0;
  uint32_t out_index = 0;
};

struct Folder {
  std::vector<Coder> coders;
  std::vector<BindPair> bind_pairs;
  std::vector<uint32_t> packed_streams;  // coder in-stream index of each packed stream
  std::vector<uint64_t> unpack_sizes;    // one per coder out-stream
  std::optional<uint32_t> crc;
  uint64_t num_unpack_streams = 1;  // items with data the folder produces

  // Derived.
  size_t first_pack_stream = 0;
  uint32_t first_item = 0;

  // Size of the out-stream no bind pair consumes: what the folder produces.
  uint64_t unpack_size() const;
};

struct StreamsInfo {
  uint64_t pack_pos = 0;
  std::vector<uint64_t> pack_sizes;
  std::vector<Folder> folders;
  // One entry per item with data, in folder order.
  std::vector<uint64_t> sub_sizes;
  std::vector<std::optional<uint32_t>> sub_crcs;
};

// Windows FILETIME: 100-nanosecond units since 1601-01-01.
using FileTime = uint64_t;

struct Item {
  std::u16string name;
  uint64_t size = 0;
  bool has_stream = true;
  bool is_dir = false;
  bool is_anti = false;
  std::optional<uint32_t> crc;
  std::optional<FileTime> ctime;
  std::optional<FileTime> atime;
  std::optional<FileTime> mtime;
  std::optional<uint32_t> attributes;
  uint32_t folder = kNoFolder;
};

struct Database {
  // Position in the input where the archive begins (its signature header).
  uint64_t archive_start = 0;
  StreamsInfo streams;
  std::vector<Item> items;
  // Derived: absolute input position of each packed stream.
  std::vector<uint64_t> pack_positions;

  bool item_has_data(size_t index) const { return items[index].folder != kNoFolder; }
};

}  // namespace sevenzip
