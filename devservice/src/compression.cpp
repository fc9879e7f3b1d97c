/*
 * Compresses a whole buffer in one call through zlib, with the window bits choosing between a gzip
 * and a zlib wrapper.
 */
#include "compression.h"

#include <zlib.h>

#include <stdexcept>

namespace kilvo::dev {
namespace {

// zlib picks the wrapper from the window bits: 15 for zlib, 15 + 16 for gzip.
std::string compress_with(std::string_view data, int window_bits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound gives the largest size the output can take, so one deflate call with Z_FINISH can
  // complete the stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Checked after deflateEnd, so zlib's state is freed before the throw too.
  if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace

std::string gzip_compress(std::string_view data) { return compress_with(data, 15 + 16); }

std::string zlib_compress(std::string_view data) { return compress_with(data, 15); }

}  // namespace kilvo::dev
