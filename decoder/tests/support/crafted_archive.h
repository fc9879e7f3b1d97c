#pragma once
// A small 7z writer for cases 7zz will not make: names that lead outside the
// output folder, wrong CRCs, items of exact shapes. Data is LZMA-packed with
// liblzma; the header is written plain (not encoded).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace decoder_test {

struct CraftedItem {
  CraftedItem(std::u16string item_name, std::string item_data = {}, bool dir = false)
      : name(std::move(item_name)), data(std::move(item_data)), is_dir(dir) {}

  std::u16string name;
  std::string data;
  bool is_dir = false;
  std::optional<uint32_t> crc;    // default: the data's real CRC
  std::optional<uint64_t> mtime;  // FILETIME
};

struct CraftOptions {
  CraftOptions() = default;
  explicit CraftOptions(bool solid_archive) : solid(solid_archive) {}
  bool solid = false;  // one folder for all data, else one folder per item
};

std::string craft_archive(const std::vector<CraftedItem>& items, const CraftOptions& options = {});

// The bytes of the header alone (what follows the packed streams), for fuzz seeds.
std::string craft_header(const std::vector<CraftedItem>& items, const CraftOptions& options = {});

std::string lzma1_encode(const std::string& data, uint8_t props[5]);

}  // namespace decoder_test
