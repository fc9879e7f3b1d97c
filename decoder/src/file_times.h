#pragma once
// Sets an extracted file's times from the archive.

#include <ctime>

#include "sevenzip/archive_database.h"

namespace decoder {

// Last-access and last-write times, each only when the archive defines it. The
// creation time cannot be set on Linux and is left to the system.
void set_file_times(int fd, const sevenzip::Item& item);

// Windows FILETIME (100 ns since 1601) to a Unix time.
void filetime_to_timespec(sevenzip::FileTime time, timespec& out);

}  // namespace decoder
