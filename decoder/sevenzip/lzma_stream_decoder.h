#pragma once
// liblzma's raw LZMA1 decoder behind a small RAII wrapper.

#include <lzma.h>

#include <cstdint>
#include <span>

#include "sevenzip/result.h"

namespace sevenzip {

class LzmaStreamDecoder {
 public:
  LzmaStreamDecoder() = default;
  ~LzmaStreamDecoder();
  LzmaStreamDecoder(const LzmaStreamDecoder&) = delete;
  LzmaStreamDecoder& operator=(const LzmaStreamDecoder&) = delete;

  // props: the coder's five property bytes. The dictionary is capped at the
  // output size, since no match can reach further back than that. A decoder
  // that would need more than 1.5 GiB is refused with kFail.
  Result init(std::span<const uint8_t> props, uint64_t output_size);

  lzma_stream& stream() { return stream_; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool initialised_ = false;
};

}  // namespace sevenzip
