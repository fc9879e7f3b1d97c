#pragma once
// The one failure of the wire readers: the input ended, failed, or claimed
// more bytes than it holds. Callers treat such a frame as never received.

#include <stdexcept>

namespace TeCore::Zrp {

class corrupt_stream_error : public std::runtime_error {
 public:
  corrupt_stream_error() : std::runtime_error("corrupt stream") {}
};

}  // namespace TeCore::Zrp
