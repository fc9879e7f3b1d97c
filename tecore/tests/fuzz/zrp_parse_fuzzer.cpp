// Feeds arbitrary bytes to the frame reader, through a seekable stream (where
// lengths are checked against what is left) and through a one-way stream
// (where buffers may grow only as bytes arrive), and to the escape decoder.
// The only acceptable failure is corrupt_stream_error.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>

#include "tecore/zrp/binary_parser.h"
#include "tecore/zrp/corrupt_stream.h"
#include "tecore/zrp/u_escapes.h"

namespace {

class OneWayBuf : public std::streambuf {
 public:
  explicit OneWayBuf(std::string& data) { setg(data.data(), data.data(), data.data() + data.size()); }
};

void parse(std::istream& in) {
  try {
    boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg = TeCore::Zrp::ZRPBinaryParser::ParseZRPMsg(&in);
    if (!msg) __builtin_trap();  // the reader never returns an empty pointer
  } catch (const TeCore::Zrp::corrupt_stream_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  std::istringstream seekable(bytes);
  parse(seekable);

  OneWayBuf buf(bytes);
  std::istream one_way(&buf);
  parse(one_way);

  std::string decoded = TeCore::Zrp::decode_u_escapes(bytes);
  if (decoded.size() > bytes.size()) __builtin_trap();  // an escape only ever shrinks
  return 0;
}
