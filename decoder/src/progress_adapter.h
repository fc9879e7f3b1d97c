#pragma once
// The folder decoder's progress sink: hands the decoded count of the current
// folder to the caller's SetCompleted, and turns a stop into the abort result.

#include "sevenzip/folder_decoder.h"
#include "src/caller_objects.h"

namespace decoder {

class ProgressAdapter : public sevenzip::ProgressSink {
 public:
  explicit ProgressAdapter(ProgressObject progress) : progress_(progress) {}
  sevenzip::Result SetRatioInfo(const uint64_t* in_size, const uint64_t* out_size) override;

 private:
  ProgressObject progress_;
};

}  // namespace decoder
