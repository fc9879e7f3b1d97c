/*
 * Calls functions in tables supplied by the caller, by position alone. Nothing here checks the
 * object for null, so users test the wrapper's operator bool first.
 */
#include "src/caller_objects.h"

namespace decoder {
namespace {

using SetTotalFn = void (*)(void*, uint64_t);
using SetCompletedFn = bool (*)(void*, uint64_t);
using IsCancelledFn = bool (*)(void*);
using OnLowDiskSpaceFn = int32_t (*)(void*, const char16_t*, uint64_t);

void* table_entry(void* object, int number) {
  // The object's first member is the table pointer. Numbers start at 1, so entry 8 is table[7].
  void* const* table = *static_cast<void* const* const*>(object);
  return table[number - 1];
}

}  // namespace

void* ProgressObject::entry(int number) const { return table_entry(object_, number); }

void ProgressObject::SetTotal(uint64_t total) const {
  // The cast must match the caller's function exactly, because the compiler cannot check it.
  reinterpret_cast<SetTotalFn>(entry(8))(object_, total);
}

bool ProgressObject::SetCompleted(uint64_t count) const {
  return reinterpret_cast<SetCompletedFn>(entry(9))(object_, count);
}

bool ProgressObject::IsCancelled() const { return reinterpret_cast<IsCancelledFn>(entry(10))(object_); }

int32_t LowDiskSpaceHandler::OnLowDiskSpace(const char16_t* folder, uint64_t needed) const {
  return reinterpret_cast<OnLowDiskSpaceFn>(table_entry(object_, 1))(object_, folder, needed);
}

}  // namespace decoder
