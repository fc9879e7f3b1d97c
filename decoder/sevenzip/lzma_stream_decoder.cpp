#include "sevenzip/lzma_stream_decoder.h"

#include <algorithm>
#include <cstdlib>

namespace sevenzip {
namespace {

// The most a folder's decoder may take. The dictionary a header declares
// (already cut to the folder's size) decides the memory, and a crafted header
// may declare up to 4 GiB; liblzma's raw decoder takes no memory limit of its
// own, so its need is measured before it is made.
constexpr uint64_t kMaxDecoderMemory = uint64_t{1536} << 20;

}  // namespace

LzmaStreamDecoder::~LzmaStreamDecoder() {
  if (initialised_) lzma_end(&stream_);
}

Result LzmaStreamDecoder::init(std::span<const uint8_t> props, uint64_t output_size) {
  if (props.size() != 5) return kNotImplemented;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_properties_decode(&filters[0], nullptr, props.data(), props.size()) != LZMA_OK)
    return kNotImplemented;
  auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
  uint64_t needed = std::max<uint64_t>(output_size, LZMA_DICT_SIZE_MIN);
  options->dict_size = static_cast<uint32_t>(std::min<uint64_t>(options->dict_size, needed));
  options->dict_size = std::max<uint32_t>(options->dict_size, LZMA_DICT_SIZE_MIN);
  if (lzma_raw_decoder_memusage(filters) > kMaxDecoderMemory) {
    free(options);
    return kFail;
  }
  lzma_ret ret = lzma_raw_decoder(&stream_, filters);
  free(options);
  if (ret == LZMA_MEM_ERROR) return kFail;
  if (ret != LZMA_OK) return kNotImplemented;
  initialised_ = true;
  return kOk;
}

}  // namespace sevenzip
