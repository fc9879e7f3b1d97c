/*
 * Builds the item list from the files record. The properties are first gathered as views by id,
 * then names fix the number of items, and flags, times and attributes are applied to those items
 * by index. The views point into the header bytes, which must stay alive until read_files_info
 * returns; the items own their names.
 */
#include "sevenzip/files_info_reader.h"

#include <map>
#include <span>

#include "sevenzip/error.h"
#include "sevenzip/property_id.h"

namespace sevenzip {
namespace {

using PropertyMap = std::map<uint64_t, std::span<const uint8_t>>;

// Collects each property's bytes first, so that items are allocated only once
// the names have shown that the item count is real.
PropertyMap read_properties(ByteReader& reader) {
  PropertyMap properties;
  for (;;) {
    uint64_t id = reader.read_number();
    if (id == kEnd) return properties;
    uint64_t size = reader.read_number();
    // A repeated id replaces the earlier entry, and ids that are not looked up later are simply
    // ignored.
    properties[id] = reader.read_bytes(size);
  }
}

// Splits zero-terminated UTF-16LE names and requires exactly count of them, with nothing after the
// last terminator.
std::vector<std::u16string> read_names(std::span<const uint8_t> data, size_t count) {
  ByteReader reader(data);
  if (reader.read_byte() != 0) throw_bad_header("names stored outside the header");
  if (reader.remaining() % 2 != 0) throw_bad_header("names of odd length");
  std::vector<std::u16string> names;
  std::u16string name;
  while (!reader.at_end()) {
    auto unit = reader.read_bytes(2);
    char16_t c = static_cast<char16_t>(unit[0] | (unit[1] << 8));
    if (c != 0) {
      name.push_back(c);
      continue;
    }
    // Checked before adding, so the list never grows past the stated count.
    if (names.size() == count) throw_bad_header("more names than items");
    names.push_back(std::move(name));
    // A moved-from string has an unspecified value, so it is cleared before the next name.
    name.clear();
  }
  if (names.size() != count || !name.empty()) throw_bad_header("names do not match the items");
  return names;
}

// Fills one optional field of the items. Values are stored only for defined items: flags 1, 0, 1
// are followed by two values, which go to items 0 and 2.
template <typename T, typename ReadOne>
void read_optional_values(std::span<const uint8_t> data, std::vector<Item>& items,
                          std::optional<T> Item::*field, ReadOne read_one) {
  ByteReader reader(data);
  auto defined = reader.read_defined_bits(items.size());
  if (reader.read_byte() != 0) throw_bad_header("values stored outside the header");
  for (size_t i = 0; i < items.size(); ++i) {
    if (defined[i]) items[i].*field = read_one(reader);
  }
}

// Marks items without data and tells folders, empty files and anti items apart. Without the
// kEmptyStream property the items keep their defaults, meaning that each has data.
void apply_stream_flags(const PropertyMap& properties, std::vector<Item>& items) {
  auto found = properties.find(kEmptyStream);
  if (found == properties.end()) return;
  ByteReader reader(found->second);
  auto empty_stream = reader.read_bits(items.size());
  size_t num_empty = count_set(empty_stream);
  // These two vectors have one entry per item without data, not per item. With empty_stream 0, 1,
  // 1 and empty_file 0, 1, item 1 is a folder and item 2 an empty file. If kEmptyFile is absent,
  // all items without data are folders.
  std::vector<bool> empty_file(num_empty, false);
  std::vector<bool> anti(num_empty, false);
  if (auto it = properties.find(kEmptyFile); it != properties.end()) {
    ByteReader file_reader(it->second);
    empty_file = file_reader.read_bits(num_empty);
  }
  if (auto it = properties.find(kAnti); it != properties.end()) {
    ByteReader anti_reader(it->second);
    anti = anti_reader.read_bits(num_empty);
  }
  size_t empty_index = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!empty_stream[i]) continue;
    items[i].has_stream = false;
    items[i].is_dir = !empty_file[empty_index];
    items[i].is_anti = anti[empty_index];
    ++empty_index;
  }
}

void apply_times_and_attributes(const PropertyMap& properties, std::vector<Item>& items) {
  auto read_time = [](ByteReader& r) { return r.read_u64(); };
  auto read_attributes = [](ByteReader& r) { return r.read_u32(); };
  if (auto it = properties.find(kCTime); it != properties.end())
    read_optional_values(it->second, items, &Item::ctime, read_time);
  if (auto it = properties.find(kATime); it != properties.end())
    read_optional_values(it->second, items, &Item::atime, read_time);
  if (auto it = properties.find(kMTime); it != properties.end())
    read_optional_values(it->second, items, &Item::mtime, read_time);
  if (auto it = properties.find(kWinAttributes); it != properties.end())
    read_optional_values(it->second, items, &Item::attributes, read_attributes);
}

}  // namespace

std::vector<Item> read_files_info(ByteReader& reader) {
  // Each item needs at least a bit of some property; the names check below
  // then ties the count to two bytes per item.
  uint64_t count = reader.read_number();
  // Dividing by nothing smaller than a bit, this bounds the count by the bytes left, which also
  // keeps the bit vectors sized from it small.
  if (count > static_cast<uint64_t>(reader.remaining()) * 8)
    throw_bad_header("item count exceeds the header");
  auto properties = read_properties(reader);
  // Returns only after the properties are read, so that the reader stands behind the record's kEnd
  // for the caller's next id.
  if (count == 0) return {};
  auto names_property = properties.find(kName);
  if (names_property == properties.end()) throw_bad_header("items without names");
  auto names = read_names(names_property->second, static_cast<size_t>(count));

  // Sized from the names actually found, which read_names has matched to the count.
  std::vector<Item> items(names.size());
  for (size_t i = 0; i < items.size(); ++i) items[i].name = std::move(names[i]);
  apply_stream_flags(properties, items);
  apply_times_and_attributes(properties, items);
  return items;
}

}  // namespace sevenzip
