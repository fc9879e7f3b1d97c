#pragma once
// The decoder's thread allowance from the environment.

#include <cstdint>

namespace decoder {

// The leading decimal digits of value: 1 to 32 is used as is; anything else
// (null, not a number, 0, more than 32, longer than 259 characters) gives 1.
uint32_t parse_thread_count(const char* value);

// parse_thread_count of NUMBER_OF_PROCESSORS.
uint32_t thread_count_from_environment();

}  // namespace decoder
