/*
 * Turns one folder's LZMA stream into plain bytes for a sink. decode_folder checks the folder's
 * shape, sets up the decoder and seeks to the packed data before FolderRun starts. The loop then
 * moves bytes from the input buffer through lzma_code into the output buffer, and from there to
 * the CRC, the sink and the progress sink. The unpacked size from the header decides when the loop
 * stops.
 */
#include "sevenzip/folder_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "sevenzip/lzma_stream_decoder.h"

namespace sevenzip {
namespace {

constexpr uint8_t kLzmaMethod[] = {0x03, 0x01, 0x01};
constexpr size_t kInputChunk = 1 << 16;
constexpr size_t kOutputChunk = 1 << 18;

// Repeats Write because the sink may take only part of the data. A count of zero would loop for
// ever and one above size would wrap the remainder, so both give kFail.
Result write_all(OutSink& out, const uint8_t* data, size_t size) {
  while (size > 0) {
    uint32_t processed = 0;
    Result result = out.Write(data, static_cast<uint32_t>(size), &processed);
    if (result != kOk) return result;
    if (processed == 0 || processed > size) return kFail;
    data += processed;
    size -= processed;
  }
  return kOk;
}

// One folder's decoding: a loop of refill input, run the decoder, hand on the
// output, report progress, until the folder's size has been produced.
class FolderRun {
 public:
  FolderRun(InStream& input, const FolderInput& packed, OutSink& out, ProgressSink* progress)
      : input_(input), in_left_(packed.size), out_(out), progress_(progress) {}

  Result run(LzmaStreamDecoder& decoder, uint64_t out_size, std::optional<uint32_t> crc) {
    out_left_ = out_size;
    lzma_stream& strm = decoder.stream();
    while (out_left_ > 0) {
      // Refill overwrites the input buffer, so it must wait until the decoder has used up the
      // previous piece.
      if (strm.avail_in == 0 && !refill(strm)) return kFail;
      Result step = decode_step(strm);
      if (step != kOk) return step;
    }
    // A folder of size 0 skips the loop and compares against 0, which is the CRC-32 of no bytes.
    if (crc && *crc != crc_) return kDataError;
    return kOk;
  }

 private:
  bool refill(lzma_stream& strm) {
    // Running out of packed data is no error here: the decoder may still hold output, and
    // decode_step decides whether it is stuck.
    if (in_left_ == 0) return true;
    size_t want = static_cast<size_t>(std::min<uint64_t>(in_left_, kInputChunk));
    int64_t got = read_some(input_, in_buf_.get(), want);
    if (got < 0) return false;
    // A read of zero bytes means the input ended before the declared packed size, so no further
    // read is tried.
    in_left_ = got == 0 ? 0 : in_left_ - static_cast<uint64_t>(got);
    strm.next_in = in_buf_.get();
    strm.avail_in = static_cast<size_t>(got);
    return true;
  }

  Result decode_step(lzma_stream& strm) {
    size_t before_in = strm.avail_in;
    strm.next_out = out_buf_.get();
    // Offering no more room than out_left_ keeps output within the folder's size: with 300000
    // bytes left, a call gets room for 262144, and once that is filled the next gets 37856.
    strm.avail_out = static_cast<size_t>(std::min<uint64_t>(out_left_, kOutputChunk));
    lzma_ret ret = lzma_code(&strm, LZMA_RUN);
    size_t produced = strm.next_out - out_buf_.get();
    if (ret != LZMA_OK && ret != LZMA_STREAM_END) return ret == LZMA_MEM_ERROR ? kFail : kDataError;
    // A step without output is fine while input is still being consumed or can be read; otherwise
    // the loop would never end.
    if (produced == 0 && (ret == LZMA_STREAM_END || (before_in == strm.avail_in && in_left_ == 0))) {
      return kDataError;  // the stream ended before the folder's size
    }
    return deliver(produced, strm.total_in);
  }

  Result deliver(size_t produced, uint64_t total_in) {
    if (produced == 0) return kOk;
    crc_ = static_cast<uint32_t>(crc32(crc_, out_buf_.get(), static_cast<uInt>(produced)));
    out_left_ -= produced;
    done_ += produced;
    Result result = write_all(out_, out_buf_.get(), produced);
    if (result != kOk || progress_ == nullptr) return result;
    return progress_->SetRatioInfo(&total_in, &done_);
  }

  InStream& input_;
  uint64_t in_left_;
  OutSink& out_;
  ProgressSink* progress_;
  uint64_t out_left_ = 0;
  uint64_t done_ = 0;
  uint32_t crc_ = 0;
  std::unique_ptr<uint8_t[]> in_buf_ = std::make_unique<uint8_t[]>(kInputChunk);
  std::unique_ptr<uint8_t[]> out_buf_ = std::make_unique<uint8_t[]>(kOutputChunk);
};

}  // namespace

bool is_supported_folder(const Folder& folder) {
  if (folder.coders.size() != 1 || folder.packed_streams.size() != 1) return false;
  const Coder& coder = folder.coders[0];
  // The four-iterator form of std::equal also compares lengths, so a longer method id that merely
  // starts with these bytes does not match.
  return coder.num_in_streams == 1 && coder.num_out_streams == 1 &&
         std::equal(coder.method_id.begin(), coder.method_id.end(), std::begin(kLzmaMethod),
                    std::end(kLzmaMethod));
}

Result decode_folder(InStream& input, const FolderInput& packed, const Folder& folder, OutSink& out,
                     ProgressSink* progress, uint32_t /*num_threads*/) {
  if (!is_supported_folder(folder)) return kNotImplemented;
  uint64_t out_size = folder.unpack_size();
  LzmaStreamDecoder decoder;
  Result result = decoder.init(folder.coders[0].properties, out_size);
  if (result != kOk) return result;
  // Seek takes a signed offset, so a larger position would turn negative in the cast.
  if (packed.position > static_cast<uint64_t>(INT64_MAX)) return kFail;
  if (input.Seek(static_cast<int64_t>(packed.position), SeekOrigin::kBegin, nullptr) != kOk) return kFail;
  FolderRun run(input, packed, out, progress);
  return run.run(decoder, out_size, folder.crc);
}

}  // namespace sevenzip
