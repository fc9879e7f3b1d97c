#pragma once
// Bounded reading of header bytes. Every number taken from the file is checked
// against what is left before it sizes anything, so a lying header ends in an
// Error, never in a read past the buffer or a huge allocation.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sevenzip {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  size_t remaining() const { return data_.size() - position_; }
  bool at_end() const { return remaining() == 0; }

  uint8_t read_byte();
  uint32_t read_u32();
  uint64_t read_u64();
  // The header's variable-length number: the count of leading one bits of the
  // first byte says how many little-endian bytes follow.
  uint64_t read_number();
  // A number that counts records of at least min_bytes_each bytes still to come
  // in this reader; larger counts are refused.
  size_t read_count(size_t min_bytes_each);
  // A count that must not exceed limit.
  size_t read_index(size_t limit);
  std::span<const uint8_t> read_bytes(uint64_t size);
  void skip(uint64_t size) { read_bytes(size); }
  // The next size bytes as a reader of their own.
  ByteReader sub_reader(uint64_t size) { return ByteReader(read_bytes(size)); }

  // count bits, most significant bit of each byte first.
  std::vector<bool> read_bits(size_t count);
  // A byte "all defined"; when it is 0, a bit vector of count bits follows.
  std::vector<bool> read_defined_bits(size_t count);

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
};

size_t count_set(const std::vector<bool>& bits);

}  // namespace sevenzip
