#pragma once
// The 32-byte signature header at the start of every 7z archive, and the
// search for it at the start of the input (an archive may follow a stub).

#include <cstdint>
#include <optional>
#include <span>

#include "sevenzip/in_stream.h"

namespace sevenzip {

inline constexpr size_t kSignatureHeaderSize = 32;
inline constexpr uint64_t kSignatureSearchLimit = 1 << 20;

struct SignatureHeader {
  uint64_t archive_start = 0;  // position of the signature in the input
  uint8_t major_version = 0;
  uint64_t next_header_offset = 0;  // from the end of the signature header
  uint64_t next_header_size = 0;
  uint32_t next_header_crc = 0;
};

// Parses 32 bytes that begin with the signature; nullopt when the signature or
// the start header's CRC does not match.
std::optional<SignatureHeader> parse_signature_header(std::span<const uint8_t> bytes);

// Looks for a valid signature header starting at any of the first limit
// positions of the input. nullopt when there is none or the input fails.
std::optional<SignatureHeader> find_signature_header(InStream& input, uint64_t limit = kSignatureSearchLimit);

}  // namespace sevenzip
