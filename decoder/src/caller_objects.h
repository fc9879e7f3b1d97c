#pragma once
// Calls into the caller's progress object and low-disk handler. Each is an
// object whose first member points to a table of function pointers; entries
// are numbered from 1 and take the object as their first argument, which is
// how a C++ virtual member function is called on this platform.

#include <cstdint>

namespace decoder {

class ProgressObject {
 public:
  explicit ProgressObject(void* object) : object_(object) {}
  explicit operator bool() const { return object_ != nullptr; }

  void SetTotal(uint64_t total) const;      // entry 8
  bool SetCompleted(uint64_t count) const;  // entry 9; true stops
  bool IsCancelled() const;                 // entry 10; true stops

 private:
  void* entry(int number) const;
  void* object_;
};

class LowDiskSpaceHandler {
 public:
  explicit LowDiskSpaceHandler(void* object) : object_(object) {}
  explicit operator bool() const { return object_ != nullptr; }

  // Entry 1: nonzero to go on.
  int32_t OnLowDiskSpace(const char16_t* folder, uint64_t needed) const;

 private:
  void* object_;
};

}  // namespace decoder
