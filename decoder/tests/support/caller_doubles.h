#pragma once
// The caller's objects as a caller would write them: C++ classes whose virtual
// functions sit at the table positions the library calls, recording what the
// library did.

#include <cstdint>
#include <string>
#include <vector>

namespace decoder_test {

// Entries 1 to 7 belong to the caller's class and must never be called.
class ProgressInterface {
 public:
  virtual void Own1() = 0;
  virtual void Own2() = 0;
  virtual void Own3() = 0;
  virtual void Own4() = 0;
  virtual void Own5() = 0;
  virtual void Own6() = 0;
  virtual void Own7() = 0;
  virtual void SetTotal(uint64_t total) = 0;
  virtual bool SetCompleted(uint64_t count) = 0;
  virtual bool IsCancelled() = 0;

 protected:
  ~ProgressInterface() = default;
};

class RecordingProgress final : public ProgressInterface {
 public:
  void Own1() override { ++own_calls; }
  void Own2() override { ++own_calls; }
  void Own3() override { ++own_calls; }
  void Own4() override { ++own_calls; }
  void Own5() override { ++own_calls; }
  void Own6() override { ++own_calls; }
  void Own7() override { ++own_calls; }
  void SetTotal(uint64_t total) override { totals.push_back(total); }
  bool SetCompleted(uint64_t count) override {
    completed.push_back(count);
    return stop_at_completed_call != 0 && completed.size() >= stop_at_completed_call;
  }
  bool IsCancelled() override {
    ++cancel_checks;
    return cancel;
  }

  std::vector<uint64_t> totals;
  std::vector<uint64_t> completed;
  size_t stop_at_completed_call = 0;  // 1-based; 0 never stops
  bool cancel = false;
  int cancel_checks = 0;
  int own_calls = 0;
};

class LowDiskInterface {
 public:
  virtual int32_t OnLowDiskSpace(const char16_t* folder, uint64_t needed) = 0;

 protected:
  ~LowDiskInterface() = default;
};

class RecordingLowDisk final : public LowDiskInterface {
 public:
  int32_t OnLowDiskSpace(const char16_t* folder, uint64_t needed) override {
    folders.emplace_back(folder);
    needs.push_back(needed);
    return answer;
  }
  int32_t answer = 0;
  std::vector<std::u16string> folders;
  std::vector<uint64_t> needs;
};

}  // namespace decoder_test
