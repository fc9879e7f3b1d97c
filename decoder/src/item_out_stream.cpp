/*
 * Cuts one run of decoded bytes into files by the item sizes in the database. The caller names the
 * first item with start_folder, then Write opens, fills and completes items in database order.
 * current_, written_, crc_ and file_open_ carry an item's state from one Write to the next, since
 * an item may span several calls.
 */
#include "src/item_out_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "src/file_times.h"
#include "src/output_tree.h"

namespace decoder {

using sevenzip::kAbort;
using sevenzip::kFail;
using sevenzip::kOk;
using sevenzip::Result;

// The database is held by reference and must outlive the stream. current_ starts past the last
// item, so a Write before start_folder fails in open_current.
ItemOutStream::ItemOutStream(std::u16string output_dir, const sevenzip::Database& db, ProgressObject progress,
                             LowDiskSpaceHandler space_handler, FreeSpaceQuery free_space)
    : output_dir_(std::move(output_dir)),
      db_(db),
      progress_(progress),
      space_handler_(space_handler),
      free_space_(free_space),
      current_(static_cast<uint32_t>(db.items.size())) {}

ItemOutStream::~ItemOutStream() { close_file(); }

void ItemOutStream::close_file() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void ItemOutStream::start_folder(uint32_t first_item) {
  close_file();
  current_ = first_item;
  written_ = 0;
  file_open_ = false;
}

// With items of 1000 and 500 bytes, a Write of 1200 completes the first and leaves the second open
// with written_ at 200. On an early return, processed is left untouched.
Result ItemOutStream::Write(const void* data, uint32_t size, uint32_t* processed) {
  auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  while (done < size) {
    // Checked before open_current, so a cancel at an item's start creates no file.
    if (progress_ && progress_.IsCancelled()) return kAbort;
    if (!file_open_) {
      Result opened = open_current();
      if (opened != kOk) return opened;
    }
    const auto& item = db_.items[current_];
    uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(size - done, item.size - written_));
    Result wrote = write_to_file(bytes + done, chunk);
    if (wrote != kOk) return wrote;
    done += chunk;
    if (written_ == item.size) {
      Result finished = finish_current();
      if (finished != kOk) return finished;
    }
  }
  if (processed) *processed = done;
  return kOk;
}

Result ItemOutStream::open_current() {
  if (current_ >= db_.items.size()) return kFail;  // more data than the items hold
  const auto& item = db_.items[current_];
  if (!has_free_space(output_dir_, item.size, free_space_)) {
    bool go_on = space_handler_ && space_handler_.OnLowDiskSpace(output_dir_.c_str(), item.size) != 0;
    if (!go_on) return kAbort;
  }
  // The written count is 32 bits wide: an item must be smaller than 4 GiB.
  if (item.size > UINT32_MAX) return kFail;
  close_file();
  fd_ = create_item_file(output_dir_, item.name);
  if (fd_ < 0) return kFail;
  crc_ = static_cast<uint32_t>(crc32(0, nullptr, 0));
  written_ = 0;
  file_open_ = true;
  return kOk;
}

Result ItemOutStream::write_to_file(const uint8_t* data, uint32_t size) {
  uint32_t left = size;
  while (left > 0) {
    // write may take fewer bytes than asked, so the CRC and counters advance by what it took. Zero
    // counts as failure, or the loop could spin.
    ssize_t wrote = write(fd_, data, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return kFail;
    crc_ = static_cast<uint32_t>(crc32(crc_, data, static_cast<uInt>(wrote)));
    data += wrote;
    left -= static_cast<uint32_t>(wrote);
    written_ += static_cast<uint32_t>(wrote);
  }
  return kOk;
}

Result ItemOutStream::finish_current() {
  Result completed = complete_item();
  if (completed != kOk) return completed;
  return advance();
}

Result ItemOutStream::complete_item() {
  const auto& item = db_.items[current_];
  written_ = 0;
  file_open_ = false;
  // On a mismatch the file stays as written; the extraction fails.
  if (item.crc && *item.crc != crc_) return kFail;
  // Times go on after the last write, which would move them, and before the descriptor closes.
  set_file_times(fd_, item);
  close_file();
  return kOk;
}

// Moves past items the driver created (directories, items without data) to the
// next item with data. An item with data but no bytes gets no Write call, so
// it is created here.
Result ItemOutStream::advance() {
  // After item 0, a directory at 1 is skipped, an empty file at 2 is created and completed, and
  // the loop stops at 3, which has data.
  for (++current_; current_ < db_.items.size(); ++current_) {
    const auto& item = db_.items[current_];
    if (item.folder == sevenzip::kNoFolder) continue;
    if (item.size != 0) return kOk;
    Result result = open_current();
    if (result == kOk) result = complete_item();
    if (result != kOk) return result;
  }
  return kOk;
}

}  // namespace decoder
