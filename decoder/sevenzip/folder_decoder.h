#pragma once
// Decodes one folder's packed stream into a sink, in bounded chunks: the input
// is read and the output handed on a piece at a time, never a whole folder in
// memory. Only the LZMA method is supported.

#include <cstdint>

#include "sevenzip/archive_database.h"
#include "sevenzip/in_stream.h"
#include "sevenzip/result.h"

namespace sevenzip {

class OutSink {
 public:
  virtual ~OutSink() = default;
  // Takes size bytes; processed (may be null) says how many were taken.
  virtual Result Write(const void* data, uint32_t size, uint32_t* processed) = 0;
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Called after each piece handed to the sink; either count may be null.
  // Anything but kOk stops the decoding with that result.
  virtual Result SetRatioInfo(const uint64_t* in_size, const uint64_t* out_size) = 0;
};

struct FolderInput {
  uint64_t position = 0;  // of the packed stream in the input
  uint64_t size = 0;
};

// True when the folder is one LZMA coder with one packed stream.
bool is_supported_folder(const Folder& folder);

// Returns kOk, kDataError (damaged stream, CRC mismatch, early end),
// kNotImplemented (method not supported), or the first result other than kOk
// of the sink or the progress sink. num_threads is the caller's allowance; an
// LZMA stream decodes on one thread.
Result decode_folder(InStream& input, const FolderInput& packed, const Folder& folder, OutSink& out,
                     ProgressSink* progress, uint32_t num_threads);

}  // namespace sevenzip
