#include "tecore/transport/inflate.h"

#include <zlib.h>

#include <istream>
#include <ostream>

namespace TeCore {
namespace {

constexpr std::size_t kChunk = 16384;
// 15 bits of window, plus 32: recognise the gzip or the zlib wrapper from the header.
constexpr int kWindowBitsAutoDetect = 15 + 32;

// Owns one inflater so that it is released on every path.
class inflater {
 public:
  inflater() { m_status = inflateInit2(&m_stream, kWindowBitsAutoDetect); }
  ~inflater() {
    if (m_status == Z_OK) inflateEnd(&m_stream);
  }
  inflater(const inflater&) = delete;
  inflater& operator=(const inflater&) = delete;

  int status() const { return m_status; }
  z_stream& stream() { return m_stream; }

 private:
  z_stream m_stream{};
  int m_status;
};

int map_inflate_result(int result) {
  if (result == Z_NEED_DICT) return kInflateBadData;
  if (result == Z_DATA_ERROR) return kInflateBadData;
  if (result == Z_MEM_ERROR) return kInflateNoMemory;
  return kInflateStreamFailed;
}

// Inflates what is in the input area; returns Z_OK while more input is
// wanted, Z_STREAM_END at the end, or one of our result codes on failure.
int inflate_available(z_stream& stream, std::ostream& out, std::size_t max_output, std::size_t& written) {
  unsigned char area[kChunk];
  do {
    stream.next_out = area;
    stream.avail_out = kChunk;
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return map_inflate_result(result);
    const std::size_t produced = kChunk - stream.avail_out;
    if (produced > max_output - written) return kInflateNoMemory;
    written += produced;
    if (!out.write(reinterpret_cast<const char*>(area), static_cast<std::streamsize>(produced))) {
      return kInflateStreamFailed;
    }
    if (result == Z_STREAM_END) return Z_STREAM_END;
  } while (stream.avail_out == 0);
  return Z_OK;
}

}  // namespace

int inflate_gzip(std::istream& in, std::ostream& out, std::size_t max_output) {
  inflater state;
  if (state.status() != Z_OK) return map_inflate_result(state.status());
  z_stream& stream = state.stream();
  char input[kChunk];
  std::size_t written = 0;
  for (;;) {
    in.read(input, kChunk);
    if (in.bad()) return kInflateStreamFailed;
    const auto got = static_cast<uInt>(in.gcount());
    // Input that runs out before the end of the compressed stream is bad data.
    if (got == 0) return kInflateBadData;
    stream.next_in = reinterpret_cast<Bytef*>(input);
    stream.avail_in = got;
    const int result = inflate_available(stream, out, max_output, written);
    if (result == Z_STREAM_END) return kInflateOk;
    if (result != Z_OK) return result;
  }
}

}  // namespace TeCore
