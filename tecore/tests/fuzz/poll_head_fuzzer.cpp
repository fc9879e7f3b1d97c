// Feeds arbitrary bytes to the reader of a poll reply's head, with a bound
// the first byte picks. Nothing may fail: a head is read or refused.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "push/poll_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = std::size_t{1} << (data[0] % 40);
  const std::string_view head(reinterpret_cast<const char*>(data + 1), size - 1);
  TeCore::Transport::read_poll_reply_head(head, limit);
  return 0;
}
