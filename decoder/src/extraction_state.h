#pragma once
// What InitExtraction keeps between the calls: the input over the archive
// range and the archive database.

#include <optional>

#include "sevenzip/archive_database.h"
#include "src/range_in_stream.h"

namespace decoder {

struct ExtractionState {
  ExtractionState(int fd, uint64_t base, uint64_t size) : input(fd, base, size) {}

  RangeInStream input;
  // Set only when the archive was opened and its database read.
  std::optional<sevenzip::Database> database;
};

}  // namespace decoder
