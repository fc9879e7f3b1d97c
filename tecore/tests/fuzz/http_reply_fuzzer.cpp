// Feeds arbitrary bytes to the HTTP reply reader as a connection would: in
// pieces whose sizes the first byte picks, then the close, then the
// content decoding of what it read. Nothing may fail but the reader's own
// network_exception.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "tecore/transport/inflate.h"
#include "tecore/transport/network_exception.h"
#include "transport/reply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // A small body bound, so that the bound is reached too.
  TeCore::Transport::reply_reader reader(4096);
  try {
    while (!bytes.empty() && !reader.complete()) {
      const std::size_t used = reader.feed(bytes.substr(0, piece));
      bytes.remove_prefix(used);
      if (used == 0) break;
    }
    if (!reader.complete()) reader.peer_closed();
    if (reader.compressed()) {
      std::istringstream in(reader.body());
      std::ostringstream out;
      TeCore::inflate_gzip(in, out, 1 << 16);
    }
  } catch (const network_exception&) {
  }
  return 0;
}
