/*
 * Decodes the header's integers, counts and bit vectors from a byte span. Reads go through
 * read_byte or read_bytes, which check the remaining length before moving the position, so running
 * out of data throws instead of reading on.
 */
#include "sevenzip/byte_reader.h"

#include <algorithm>

#include "sevenzip/error.h"

namespace sevenzip {

uint8_t ByteReader::read_byte() {
  if (at_end()) throw_bad_header("header ends early");
  return data_[position_++];
}

uint32_t ByteReader::read_u32() {
  auto bytes = read_bytes(4);
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

uint64_t ByteReader::read_u64() {
  auto bytes = read_bytes(8);
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Each leading one bit adds a low byte; the bits below the first zero bit become the top part.
// 0x81 0x02 reads one byte, 2, then adds 1 << 8, giving 258. A first byte of 0xFF is followed by
// eight full bytes.
uint64_t ByteReader::read_number() {
  uint8_t first = read_byte();
  uint8_t mask = 0x80;
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) {
    if ((first & mask) == 0) {
      uint64_t high = first & (mask - 1u);
      return value | (high << (8 * i));
    }
    value |= static_cast<uint64_t>(read_byte()) << (8 * i);
    mask >>= 1;
  }
  return value;
}

size_t ByteReader::read_count(size_t min_bytes_each) {
  uint64_t count = read_number();
  // Dividing avoids the overflow that count * min_bytes_each could hit; a minimum of 0 turns the
  // check off.
  if (min_bytes_each > 0 && count > remaining() / min_bytes_each)
    throw_bad_header("count exceeds the header");
  return static_cast<size_t>(count);
}

size_t ByteReader::read_index(size_t limit) {
  uint64_t value = read_number();
  // The limit itself is accepted.
  if (value > limit) throw_bad_header("index out of range");
  return static_cast<size_t>(value);
}

std::span<const uint8_t> ByteReader::read_bytes(uint64_t size) {
  if (size > remaining()) throw_bad_header("header ends early");
  auto out = data_.subspan(position_, static_cast<size_t>(size));
  position_ += static_cast<size_t>(size);
  return out;
}

std::vector<bool> ByteReader::read_bits(size_t count) {
  // Rounds up to whole bytes: 10 bits take 2.
  auto bytes = read_bytes((static_cast<uint64_t>(count) + 7) / 8);
  std::vector<bool> bits(count);
  for (size_t i = 0; i < count; ++i) bits[i] = (bytes[i / 8] & (0x80 >> (i % 8))) != 0;
  return bits;
}

std::vector<bool> ByteReader::read_defined_bits(size_t count) {
  if (read_byte() != 0) return std::vector<bool>(count, true);
  return read_bits(count);
}

size_t count_set(const std::vector<bool>& bits) {
  return static_cast<size_t>(std::count(bits.begin(), bits.end(), true));
}

}  // namespace sevenzip
