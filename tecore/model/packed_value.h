#pragma once
// Packed field values: several texts kept in one wide field value as string16
// records with nothing between them. The value's units, taken as UTF-16LE
// bytes, are the records, so the wire layer's string16 writer and reader pack
// and unpack them.

#include <sstream>
#include <string>
#include <vector>

namespace TeCore::Mdl::detail {

// The field value holding `texts` as consecutive records; a text longer than
// a record can carry is cut, never written with a wrapped count.
std::u16string pack_texts(const std::vector<std::u16string>& texts);

// Reads a stored field value: decodes its "\u" escapes, then reads its
// records one after another.
class PackedValue {
 public:
  explicit PackedValue(const std::u16string& value);
  // Reads the next record into `text`; false when too few bytes remain (then
  // `text` is unchanged and no later record can be read).
  bool read(std::u16string& text);

 private:
  std::istringstream bytes_;
};

}  // namespace TeCore::Mdl::detail
