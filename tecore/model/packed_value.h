#pragma once
// Packed field values: several texts kept in one wide field value as string16
// records (a 16-bit little-endian byte count, then the UTF-16LE units), with
// nothing between them. The value's units, taken as UTF-16LE bytes, are the
// records. The protocol layer has general stream readers; this small one reads
// from an in-memory byte string and reports a short record instead of throwing.

#include <cstddef>
#include <string>
#include <vector>

namespace TeCore::Mdl::detail {

// Longest text a record can hold; packing cuts longer texts to it so that a
// byte count is never written wrapped.
inline constexpr std::size_t kMaxPackedUnits = 32767;

// The UTF-16LE bytes of a wide text, and back (an odd last byte is dropped).
std::string to_le_bytes(const std::u16string& text);
std::u16string from_le_bytes(const std::string& bytes);

// The field value holding `texts` as consecutive records.
std::u16string pack_texts(const std::vector<std::u16string>& texts);

// Reads consecutive string16 records from bytes.
class PackedReader {
 public:
  explicit PackedReader(const std::string& bytes) : bytes_(bytes) {}
  // Reads the next record into `text`; false when too few bytes remain
  // (then `text` is unchanged).
  bool read(std::u16string& text);

 private:
  const std::string& bytes_;
  std::size_t pos_ = 0;
};

// Reads a stored field value: decodes its "\u" escapes, then returns a reader
// over the decoded bytes (held by this object).
class PackedValue {
 public:
  explicit PackedValue(const std::u16string& value);
  PackedValue(const PackedValue&) = delete;  // the reader refers to bytes_
  PackedValue& operator=(const PackedValue&) = delete;
  bool read(std::u16string& text) { return reader_.read(text); }

 private:
  std::string bytes_;
  PackedReader reader_;
};

}  // namespace TeCore::Mdl::detail
