#pragma once
// Reads the FilesInfo record: item count, then the per-item properties (empty
// streams, empty files, names, times, attributes).

#include <vector>

#include "sevenzip/archive_database.h"
#include "sevenzip/byte_reader.h"

namespace sevenzip {

// Reads from just after the kFilesInfo byte up to and including its kEnd.
std::vector<Item> read_files_info(ByteReader& reader);

}  // namespace sevenzip
