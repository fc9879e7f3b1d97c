/*
 * Checks that inflate_gzip unpacks gzip and zlib data, refuses damaged or shortened input, keeps
 * to its output limit and reports an output stream that fails. The input is made on the spot:
 * `sample` builds text, `compress` packs it with zlib, and `run` passes it through string streams.
 * `run` hands back both the result code and whatever was written, so a test can also look at the
 * output of a failed call.
 */
#include "tecore/transport/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>

namespace {

// Compresses with the gzip wrapper (window bits 31) or the zlib wrapper (15).
std::string compress(const std::string& plain, int window_bits) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the most that one pass can need, so a single deflate call with Z_FINISH
  // must reach the end of the stream. The unused tail is cut off below.
  std::string out(deflateBound(&stream, plain.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Text that does not shrink to nothing, larger than several 16384-byte chunks.
std::string sample(std::size_t size) {
  std::string text;
  // The multiplication modulo a prime scatters the numbers, starting "0,7919,5831,", so they
  // compress poorly. The last number may be cut: size 5 gives "0,791".
  for (std::size_t i = 0; text.size() < size; ++i) text += std::to_string(i * 7919 % 10007) + ",";
  text.resize(size);
  return text;
}

int run(const std::string& input, std::string& output, std::size_t limit = TeCore::kMaxReplyBytes) {
  std::istringstream in(input);
  std::ostringstream out;
  const int result = TeCore::inflate_gzip(in, out, limit);
  output = out.str();
  return result;
}

TEST(Inflate, GzipAndZlibWrappersAreRecognised) {
  // Covers empty text, a tiny one, exactly one 16384-byte chunk, and 200000 bytes, which take more
  // than twelve.
  for (std::size_t size : {0, 5, 16384, 200000}) {
    const std::string plain = sample(size);
    for (int bits : {31, 15}) {
      std::string output;
      EXPECT_EQ(run(compress(plain, bits), output), TeCore::kInflateOk) << size << " bits " << bits;
      EXPECT_EQ(output, plain) << size << " bits " << bits;
    }
  }
}

TEST(Inflate, BadOrShortInputIsBadData) {
  const std::string good = compress(sample(50000), 31);
  std::string corrupt = good;
  // Flipping bits in the middle leaves the gzip header intact, so the damage has to be found while
  // unpacking or by the checksum at the end.
  corrupt[good.size() / 2] ^= 0x5A;
  corrupt[good.size() / 2 + 1] ^= 0xA5;
  std::string output;
  EXPECT_EQ(run("", output), TeCore::kInflateBadData);
  EXPECT_EQ(run("not compressed at all", output), TeCore::kInflateBadData);
  // The gzip trailer is 8 bytes long, so removing 10 also cuts 2 bytes off the compressed data.
  EXPECT_EQ(run(good.substr(0, good.size() - 10), output), TeCore::kInflateBadData);
  EXPECT_EQ(run(corrupt, output), TeCore::kInflateBadData);
}

TEST(Inflate, OutputBeyondTheLimitFails) {
  const std::string plain(100000, 'a');
  std::string output;
  EXPECT_EQ(run(compress(plain, 31), output, plain.size()), TeCore::kInflateOk);
  // The limit is inclusive: 100000 bytes fit a limit of 100000 but fail at 99999, and even then no
  // more than the limit may have been written.
  EXPECT_EQ(run(compress(plain, 31), output, plain.size() - 1), TeCore::kInflateNoMemory);
  EXPECT_LE(output.size(), plain.size() - 1);
}

TEST(Inflate, FailedOutputStream) {
  std::istringstream in(compress("hello", 31));
  // A stream without a buffer is in a failed state from the start, so no write to it can succeed.
  std::ostream out(nullptr);
  EXPECT_EQ(TeCore::inflate_gzip(in, out), TeCore::kInflateStreamFailed);
}

}  // namespace
