/*
 * Finds and checks the fixed-size header that leads to the rest of an archive.
 * find_signature_header slides a window over the input and hands each candidate to
 * parse_signature_header, which knows only the bytes it is given; the search therefore fills in
 * archive_start itself.
 */
#include "sevenzip/signature_header.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sevenzip/byte_reader.h"

namespace sevenzip {
namespace {

constexpr uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr size_t kWindow = 1 << 16;

uint32_t crc_of(std::span<const uint8_t> bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace

std::optional<SignatureHeader> parse_signature_header(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSignatureHeaderSize || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    return std::nullopt;
  }
  // The 26 bytes after the signature are two version bytes, a 4-byte CRC and the 20 bytes it
  // covers (8 + 8 + 4), which start at offset 12.
  ByteReader reader(bytes.subspan(6, kSignatureHeaderSize - 6));
  SignatureHeader header;
  header.major_version = reader.read_byte();
  reader.read_byte();
  uint32_t start_crc = reader.read_u32();
  if (crc_of(bytes.subspan(12, 20)) != start_crc) return std::nullopt;
  header.next_header_offset = reader.read_u64();
  header.next_header_size = reader.read_u64();
  header.next_header_crc = reader.read_u32();
  return header;
}

std::optional<SignatureHeader> find_signature_header(InStream& input, uint64_t limit) {
  uint64_t size = 0;
  if (input.GetSize(&size) != kOk) return std::nullopt;
  // Windows overlap by a header's length, so a header across a boundary is seen.
  std::vector<uint8_t> window(kWindow + kSignatureHeaderSize);
  for (uint64_t start = 0; start < limit && start + kSignatureHeaderSize <= size; start += kWindow) {
    size_t length = static_cast<size_t>(std::min<uint64_t>(window.size(), size - start));
    if (!read_at(input, start, window.data(), length)) return std::nullopt;
    // Tries only positions with a whole header inside the bytes just read, so leftovers of an
    // earlier window are never parsed. A 100-byte input gives 100 - 32 + 1 = 69 positions, the
    // last being 68.
    size_t last =
        static_cast<size_t>(std::min<uint64_t>({kWindow, limit - start, length - kSignatureHeaderSize + 1}));
    for (size_t i = 0; i < last; ++i) {
      if (window[i] != kSignature[0]) continue;
      auto header = parse_signature_header(std::span(window).subspan(i, kSignatureHeaderSize));
      // A chance match of the signature fails the CRC, and the search goes on at the next byte.
      if (!header) continue;
      header->archive_start = start + i;
      return header;
    }
  }
  return std::nullopt;
}

}  // namespace sevenzip
