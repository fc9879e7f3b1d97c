// The range input and the item output, on real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include "src/item_out_stream.h"
#include "src/range_in_stream.h"
#include "support/caller_doubles.h"
#include "support/test_files.h"

namespace decoder {
namespace {

using decoder_test::read_file;
using decoder_test::TempDir;
using decoder_test::write_file;
using sevenzip::SeekOrigin;

// Tests both ends of the extraction on real files: RangeInStream, which shows part of an open file
// as a stream of its own, and ItemOutStream, which cuts a run of decoded bytes into the items of a
// Database. The input tests compare positions reported by the stream with those of the descriptor
// it shares with the fixture. The output tests construct a stream, call start_folder, then Write,
// and look at the files that result. Null progress and low-disk objects stand for a caller that
// gave none.
class RangeInStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string data(8192, '\0');
    // Multiplying by 7 gives 256 different byte values before the pattern repeats, so a single
    // byte shows whether a read began at the right offset.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    write_file(tmp_ / "file.bin", data);
    fd_ = open((tmp_ / "file.bin").c_str(), O_RDONLY);
  }
  void TearDown() override { close(fd_); }
  TempDir tmp_;
  int fd_ = -1;
};

TEST_F(RangeInStreamTest, SeeksRelativeToTheRange) {
  RangeInStream stream(fd_, 4096, 1000);
  // The constructor itself moves the descriptor to the start of the range.
  EXPECT_EQ(lseek(fd_, 0, SEEK_CUR), 4096);
  uint64_t position = 0;
  ASSERT_EQ(stream.Seek(0, SeekOrigin::kEnd, &position), sevenzip::kOk);
  EXPECT_EQ(position, 1000u);
  // The end is that of the range, 4096 + 1000, and not of the 8192-byte file.
  EXPECT_EQ(lseek(fd_, 0, SEEK_CUR), 5096);
  ASSERT_EQ(stream.Seek(-16, SeekOrigin::kEnd, &position), sevenzip::kOk);
  EXPECT_EQ(lseek(fd_, 0, SEEK_CUR), 4096 + 1000 - 16);
  ASSERT_EQ(stream.Seek(6, SeekOrigin::kCurrent, &position), sevenzip::kOk);
  // Positions are reported relative to the range: 1000 - 16 + 6 = 990.
  EXPECT_EQ(position, 990u);
  // 4096 - 5000 lies before the start of the file, so the seek must fail.
  EXPECT_EQ(stream.Seek(-5000, SeekOrigin::kBegin, &position), sevenzip::kFail);
}

TEST_F(RangeInStreamTest, ReadsAtTheFilePosition) {
  RangeInStream stream(fd_, 100, 50);
  uint8_t byte = 0;
  uint32_t got = 0;
  ASSERT_EQ(stream.Read(&byte, 1, &got), sevenzip::kOk);
  EXPECT_EQ(got, 1u);
  // The first byte of the range is at file offset 100: 700 modulo 256 is 188.
  EXPECT_EQ(byte, static_cast<uint8_t>(100 * 7));
  uint64_t size = 0;
  stream.GetSize(&size);
  EXPECT_EQ(size, 50u);
  // A bad descriptor doesn't stop construction; the error shows up at the first read.
  RangeInStream bad(-1, 0, 10);
  EXPECT_EQ(bad.Read(&byte, 1, &got), sevenzip::kFail);
}

uint32_t crc_of(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

sevenzip::Item data_item(std::u16string name, const std::string& data) {
  sevenzip::Item item;
  item.name = std::move(name);
  item.size = data.size();
  item.crc = crc_of(data);
  // Has to match the number given to start_folder for the item to receive data.
  item.folder = 0;
  return item;
}

// Reports 10 free bytes for every path. The tests write a 10-byte item, and since more than the
// need is required, that counts as short.
std::optional<uint64_t> no_space(const std::string&) { return uint64_t{10}; }

class ItemOutStreamTest : public ::testing::Test {
 protected:
  std::u16string out_dir() {
    std::string dir = (tmp_ / "out").string();
    std::filesystem::create_directories(dir);
    return std::u16string(dir.begin(), dir.end());
  }
  sevenzip::Result write(ItemOutStream& out, const std::string& data) {
    uint32_t processed = 0;
    return out.Write(data.data(), static_cast<uint32_t>(data.size()), &processed);
  }
  TempDir tmp_;
  sevenzip::Database db_;
};

TEST_F(ItemOutStreamTest, OneWriteSpanningTwoItemsClosesTheFirstAndOpensTheSecond) {
  sevenzip::Item dir;
  dir.name = u"dir";
  dir.is_dir = true;
  dir.has_stream = false;
  db_.items = {data_item(u"one.txt", "first"), dir, data_item(u"two.txt", "second!")};
  ItemOutStream out(out_dir(), db_, ProgressObject(nullptr), LowDiskSpaceHandler(nullptr));
  out.start_folder(0);
  // The first 5 bytes fill one.txt; the directory has no stream and takes none, so "sec" begins
  // item 2. one.txt can be read back in full while the stream is still alive.
  ASSERT_EQ(write(out, "firstsec"), sevenzip::kOk);
  EXPECT_EQ(out.current_item(), 2u);
  EXPECT_EQ(read_file(tmp_ / "out" / "one.txt"), "first");
  ASSERT_EQ(write(out, "ond!"), sevenzip::kOk);
  // One past the last index, meaning that every item is done.
  EXPECT_EQ(out.current_item(), 3u);
  EXPECT_EQ(read_file(tmp_ / "out" / "two.txt"), "second!");
}

TEST_F(ItemOutStreamTest, MoreDataThanTheItemsHoldFails) {
  db_.items = {data_item(u"one.txt", "abc")};
  ItemOutStream out(out_dir(), db_, ProgressObject(nullptr), LowDiskSpaceHandler(nullptr));
  out.start_folder(0);
  // Six bytes arrive for a single item of three, and no item is left to take the rest.
  EXPECT_EQ(write(out, "abcdef"), sevenzip::kFail);
}

TEST_F(ItemOutStreamTest, LowDiskHandlerDecides) {
  db_.items = {data_item(u"one.txt", "0123456789")};
  decoder_test::RecordingLowDisk handler;
  {
    ItemOutStream out(out_dir(), db_, ProgressObject(nullptr), LowDiskSpaceHandler(&handler), no_space);
    out.start_folder(0);
    EXPECT_EQ(write(out, "0123456789"), sevenzip::kAbort);
  }
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "out" / "one.txt"));
  // The braces make a list with the single element 10, so the handler must have been asked exactly
  // once.
  ASSERT_EQ(handler.needs, std::vector<uint64_t>{10});
  EXPECT_EQ(handler.folders[0], out_dir());

  // An answer of 1 lets the write go on although the reported space is unchanged. With no handler
  // at all, the result is the same abort as with the handler's initial answer.
  handler.answer = 1;
  ItemOutStream out(out_dir(), db_, ProgressObject(nullptr), LowDiskSpaceHandler(&handler), no_space);
  out.start_folder(0);
  EXPECT_EQ(write(out, "0123456789"), sevenzip::kOk);
  EXPECT_EQ(read_file(tmp_ / "out" / "one.txt"), "0123456789");

  ItemOutStream without(out_dir(), db_, ProgressObject(nullptr), LowDiskSpaceHandler(nullptr), no_space);
  without.start_folder(0);
  EXPECT_EQ(write(without, "0123456789"), sevenzip::kAbort);
}

// No byte ever belongs to zero.txt, so the stream has to create it while passing from a.txt to
// b.txt within one write.
TEST_F(ItemOutStreamTest, ZeroSizeItemWithDataIsCreatedOnTheWay) {
  db_.items = {data_item(u"a.txt", "aa"), data_item(u"zero.txt", ""), data_item(u"b.txt", "bb")};
  ItemOutStream out(out_dir(), db_, ProgressObject(nullptr), LowDiskSpaceHandler(nullptr));
  out.start_folder(0);
  ASSERT_EQ(write(out, "aabb"), sevenzip::kOk);
  EXPECT_TRUE(std::filesystem::exists(tmp_ / "out" / "zero.txt"));
  EXPECT_EQ(read_file(tmp_ / "out" / "b.txt"), "bb");
}

}  // namespace
}  // namespace decoder
