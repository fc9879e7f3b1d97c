/*
 * Builds 7z archives in memory from a list of items, so that tests control what the header says.
 * Items with data are packed into LZMA folders; the header then gives the folders' sizes and CRCs,
 * followed by the names, empty markers and times of the items. The archive is a 32-byte start, the
 * packed bytes and the plain header. The stream and file sections must agree on which items are
 * empty, since a reader matches streams to items by order alone.
 */
#include "support/crafted_archive.h"

#include <lzma.h>
#include <zlib.h>

#include <stdexcept>

namespace decoder_test {
namespace {

class Writer {
 public:
  void byte(uint8_t value) { out.push_back(static_cast<char>(value)); }
  // Writes 7z's variable-length number: the leading one bits of the first byte count the bytes
  // that follow, low byte first, and its remaining bits hold the value's top. 300 needs one extra
  // byte, so it becomes 0x81 0x2C; from 2^56 on, the first byte is 0xFF and eight follow.
  void number(uint64_t value) {
    uint8_t first = 0;
    uint8_t mask = 0x80;
    int extra = 0;
    for (; extra < 8; ++extra) {
      if (value < (uint64_t{1} << (7 * (extra + 1)))) {
        first |= static_cast<uint8_t>(value >> (8 * extra));
        break;
      }
      first |= mask;
      mask >>= 1;
    }
    byte(first);
    for (int i = 0; i < extra; ++i) byte(static_cast<uint8_t>(value >> (8 * i)));
  }
  void u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(value >> (8 * i)));
  }
  void u64(uint64_t value) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(value >> (8 * i)));
  }
  // Packs flags from the highest bit down and pads the last byte with zeros: true, false, true
  // gives 0xA0.
  void bits(const std::vector<bool>& values) {
    for (size_t i = 0; i < values.size(); i += 8) {
      uint8_t b = 0;
      for (size_t j = 0; j < 8 && i + j < values.size(); ++j) b |= values[i + j] ? (0x80 >> j) : 0;
      byte(b);
    }
  }
  void property(uint8_t id, const std::string& data) {
    byte(id);
    number(data.size());
    out += data;
  }
  std::string out;
};

uint32_t crc_of(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Entry i of the three lists describes the same folder. The members point into the caller's items,
// which must outlive this.
struct Packed {
  std::vector<std::string> folders;  // packed bytes
  std::vector<uint64_t> unpack_sizes;
  std::vector<std::vector<const CraftedItem*>> members;
  uint8_t props[5] = {};
};

Packed pack(const std::vector<CraftedItem>& items, bool solid) {
  Packed packed;
  std::string joined;
  std::vector<const CraftedItem*> all;
  for (const auto& item : items) {
    if (item.is_dir || item.data.empty()) continue;
    if (solid) {
      joined += item.data;
      all.push_back(&item);
      continue;
    }
    packed.folders.push_back(lzma1_encode(item.data, packed.props));
    packed.unpack_sizes.push_back(item.data.size());
    packed.members.push_back({&item});
  }
  if (solid && !all.empty()) {
    packed.folders.push_back(lzma1_encode(joined, packed.props));
    packed.unpack_sizes.push_back(joined.size());
    packed.members.push_back(all);
  }
  return packed;
}

void write_streams(Writer& w, const Packed& packed) {
  w.byte(0x04);  // main streams
  w.byte(0x06);  // pack info
  w.number(0);
  w.number(packed.folders.size());
  w.byte(0x09);
  for (const auto& f : packed.folders) w.number(f.size());
  w.byte(0x00);
  w.byte(0x07);  // unpack info
  w.byte(0x0B);
  w.number(packed.folders.size());
  w.byte(0);
  for (size_t i = 0; i < packed.folders.size(); ++i) {
    w.number(1);
    w.byte(0x23);
    w.byte(0x03), w.byte(0x01), w.byte(0x01);
    w.number(5);
    for (uint8_t p : packed.props) w.byte(p);
  }
  w.byte(0x0C);
  for (uint64_t size : packed.unpack_sizes) w.number(size);
  w.byte(0x00);
  w.byte(0x08);  // sub-streams
  w.byte(0x0D);
  for (const auto& m : packed.members) w.number(m.size());
  w.byte(0x09);
  for (const auto& m : packed.members) {
    // A folder's last size is left out, as a reader subtracts the others from the unpacked total:
    // 5, 7 and 3 bytes store 5 and 7, and 15 - 12 gives 3.
    for (size_t i = 0; i + 1 < m.size(); ++i) w.number(m[i]->data.size());
  }
  w.byte(0x0A);
  w.byte(1);
  for (const auto& m : packed.members) {
    // A given CRC replaces just the stored value; the data stays as packed.
    for (const auto* item : m) w.u32(item->crc.value_or(crc_of(item->data)));
  }
  w.byte(0x00);
  w.byte(0x00);
}

void write_files(Writer& w, const std::vector<CraftedItem>& items) {
  w.byte(0x05);
  w.number(items.size());
  std::vector<bool> empty_stream;
  std::vector<bool> empty_file;
  for (const auto& item : items) {
    bool empty = item.is_dir || item.data.empty();
    empty_stream.push_back(empty);
    // One bit per empty item, not per item: a directory, a file with data and an empty file give
    // 1, 0, 1 above and 0, 1 here.
    if (empty) empty_file.push_back(!item.is_dir);
  }
  if (!empty_file.empty()) {
    Writer bits;
    bits.bits(empty_stream);
    w.property(0x0E, bits.out);
    Writer files;
    files.bits(empty_file);
    w.property(0x0F, files.out);
  }
  Writer names;
  names.byte(0);
  for (const auto& item : items) {
    for (char16_t c : item.name)
      names.byte(static_cast<uint8_t>(c)), names.byte(static_cast<uint8_t>(c >> 8));
    names.byte(0), names.byte(0);
  }
  w.property(0x11, names.out);
  Writer times;
  std::vector<bool> defined;
  for (const auto& item : items) defined.push_back(item.mtime.has_value());
  // Zero says that not all times are defined, so the bits follow and just the items with a time
  // add eight bytes.
  times.byte(0);
  times.bits(defined);
  times.byte(0);
  for (const auto& item : items) {
    if (item.mtime) times.u64(*item.mtime);
  }
  w.property(0x14, times.out);
  w.byte(0x00);
}

}  // namespace

std::string lzma1_encode(const std::string& data, uint8_t props[5]) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 1);
  options.dict_size = 1 << 16;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&strm, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
  // Room for data that does not shrink: the single lzma_code call must reach the stream's end, or
  // the function throws.
  std::string out(data.size() + data.size() / 2 + 1024, '\0');
  strm.next_in = reinterpret_cast<const uint8_t*>(data.data());
  strm.avail_in = data.size();
  strm.next_out = reinterpret_cast<uint8_t*>(out.data());
  strm.avail_out = out.size();
  lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("lzma encode");
  out.resize(strm.total_out);
  lzma_end(&strm);
  if (lzma_properties_encode(&filters[0], props) != LZMA_OK) throw std::runtime_error("lzma props");
  return out;
}

std::string craft_header(const std::vector<CraftedItem>& items, const CraftOptions& options) {
  Packed packed = pack(items, options.solid);
  Writer header;
  header.byte(0x01);
  if (!packed.folders.empty()) write_streams(header, packed);
  write_files(header, items);
  header.byte(0x00);
  return header.out;
}

std::string craft_archive(const std::vector<CraftedItem>& items, const CraftOptions& options) {
  Packed packed = pack(items, options.solid);
  std::string body;
  for (const auto& f : packed.folders) body += f;
  // This packs the items a second time; the sizes in the header fit the body because the same
  // input and settings give the same bytes.
  std::string header = craft_header(items, options);
  Writer start;
  // The header's offset counts from the end of the 32-byte start, so it equals the body's length.
  start.u64(body.size());
  start.u64(header.size());
  start.u32(crc_of(header));
  Writer sig;
  for (uint8_t b : {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0x00, 0x04}) sig.byte(b);
  sig.u32(crc_of(start.out));
  return sig.out + start.out + body + header;
}

}  // namespace decoder_test
