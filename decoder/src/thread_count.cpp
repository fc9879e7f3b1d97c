#include "src/thread_count.h"

#include <cstdlib>
#include <cstring>

namespace decoder {
namespace {

constexpr uint32_t kMaxThreads = 32;
// The value was read into a buffer of 260 characters with its terminator.
constexpr size_t kMaxValueLength = 259;

}  // namespace

uint32_t parse_thread_count(const char* value) {
  if (value == nullptr || strnlen(value, kMaxValueLength + 1) > kMaxValueLength) return 1;
  uint32_t count = 0;
  for (const char* c = value; *c >= '0' && *c <= '9'; ++c) {
    count = count * 10 + static_cast<uint32_t>(*c - '0');
    if (count > kMaxThreads) return 1;
  }
  return count == 0 ? 1 : count;
}

uint32_t thread_count_from_environment() { return parse_thread_count(std::getenv("NUMBER_OF_PROCESSORS")); }

}  // namespace decoder
