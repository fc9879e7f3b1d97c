#pragma once
// Receives a folder's decoded bytes and cuts them into the items' files:
// checks cancellation and free space, writes through a running CRC-32, checks
// each item's CRC and sets its times when the item is complete.

#include <cstdint>
#include <string>

#include "sevenzip/archive_database.h"
#include "sevenzip/folder_decoder.h"
#include "src/caller_objects.h"
#include "src/paths.h"

namespace decoder {

class ItemOutStream : public sevenzip::OutSink {
 public:
  ItemOutStream(std::u16string output_dir, const sevenzip::Database& db, ProgressObject progress,
                LowDiskSpaceHandler space_handler, FreeSpaceQuery free_space = statvfs_free_space);
  ~ItemOutStream() override;
  ItemOutStream(const ItemOutStream&) = delete;
  ItemOutStream& operator=(const ItemOutStream&) = delete;

  // Points the stream at a folder's first item with data.
  void start_folder(uint32_t first_item);
  // The item being written or about to be: after a folder, the next item with
  // data, or the item count when there is none.
  uint32_t current_item() const { return current_; }

  sevenzip::Result Write(const void* data, uint32_t size, uint32_t* processed) override;

 private:
  sevenzip::Result open_current();
  sevenzip::Result write_to_file(const uint8_t* data, uint32_t size);
  sevenzip::Result finish_current();
  sevenzip::Result complete_item();
  sevenzip::Result advance();
  void close_file();

  std::u16string output_dir_;
  const sevenzip::Database& db_;
  ProgressObject progress_;
  LowDiskSpaceHandler space_handler_;
  FreeSpaceQuery free_space_;
  uint32_t current_ = 0;
  int fd_ = -1;
  uint32_t crc_ = 0;
  uint32_t written_ = 0;
  bool file_open_ = false;
};

}  // namespace decoder
