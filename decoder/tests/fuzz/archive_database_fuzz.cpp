// Fuzz target for the archive database reader. The input is taken as the
// archive's next header and placed behind a valid signature header, so the
// fuzzer spends its time on the header records instead of on CRCs; packed
// streams named by the header (an encoded header) point into the same bytes.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sevenzip/archive_reader.h"
#include "sevenzip/error.h"
#include "sevenzip/memory_in_stream.h"

namespace {

void put_le(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> wrap_as_archive(const uint8_t* data, size_t size) {
  std::vector<uint8_t> start;
  put_le(start, 0, 8);
  put_le(start, size, 8);
  put_le(start, crc32(0, data, static_cast<uInt>(size)), 4);
  std::vector<uint8_t> archive{'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
  put_le(archive, crc32(0, start.data(), static_cast<uInt>(start.size())), 4);
  archive.insert(archive.end(), start.begin(), start.end());
  archive.insert(archive.end(), data, data + size);
  return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> archive = wrap_as_archive(data, size);
  sevenzip::MemoryInStream input(archive);
  try {
    sevenzip::Database db = sevenzip::open_archive(input);
    // Walk the derived tables the way the extraction does.
    for (const auto& item : db.items) {
      if (item.folder == sevenzip::kNoFolder) continue;
      const auto& folder = db.streams.folders.at(item.folder);
      (void)db.pack_positions.at(folder.first_pack_stream);
      (void)db.items.at(folder.first_item);
    }
  } catch (const sevenzip::Error&) {
  }
  return 0;
}
