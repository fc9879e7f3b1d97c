#pragma once
// Records the largest single allocation made while a probe is alive, so that
// tests can show a lying length is refused before its buffer exists.

#include <cstddef>

namespace zrp_test {

class AllocProbe {
 public:
  AllocProbe();
  ~AllocProbe();
  AllocProbe(const AllocProbe&) = delete;
  AllocProbe& operator=(const AllocProbe&) = delete;
  std::size_t largest() const;
};

}  // namespace zrp_test
