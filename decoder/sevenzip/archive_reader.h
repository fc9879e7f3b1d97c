#pragma once
// Opens a 7z archive: finds the signature header, reads the next header
// (unpacking it first when it is an encoded header) and builds the database
// with its derived tables.

#include <span>

#include "sevenzip/archive_database.h"
#include "sevenzip/in_stream.h"

namespace sevenzip {

// A header bigger than this, packed or unpacked, is refused: it bounds what a
// lying size can make us allocate.
inline constexpr uint64_t kMaxHeaderSize = 64u << 20;

// Throws Error: kNoArchive when no signature header is found, kBadHeader when
// the database cannot be read.
Database open_archive(InStream& input);

// Reads a header record (kHeader or kEncodedHeader first) found at the given
// archive start; what open_archive does after the signature. Exposed for the
// fuzz target.
Database read_database(InStream& input, uint64_t archive_start, std::span<const uint8_t> header);

}  // namespace sevenzip
