#pragma once
// Reads a StreamsInfo record (pack info, folders, sub-streams) from header
// bytes, in the order the format fixes: each part optional, then kEnd.

#include "sevenzip/archive_database.h"
#include "sevenzip/byte_reader.h"

namespace sevenzip {

// Reads from just after the kMainStreamsInfo (or kEncodedHeader) byte up to and
// including its kEnd.
StreamsInfo read_streams_info(ByteReader& reader);

}  // namespace sevenzip
