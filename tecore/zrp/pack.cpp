/*
 * Converts integers, UTF-16 text and raw bytes to and from a little-endian byte stream. The wider
 * writers are built on pack_uint8, and the readers fetch their data through read_exact, so a short
 * read surfaces as corrupt_stream_error. Text is stored behind a length that counts bytes, not
 * units; the writers clip the text first so that the length matches what follows.
 */
#include "tecore/zrp/pack.h"

#include <algorithm>
#include <ios>

#include "tecore/zrp/corrupt_stream.h"

namespace pack {
namespace {

using TeCore::Zrp::corrupt_stream_error;

// Bytes are read in bounded steps so that a stream that cannot say how much
// it holds still makes us allocate only what actually arrives.
constexpr std::size_t kReadChunk = 64 * 1024;

// Cuts `text` to `max_units`, without leaving half of a surrogate pair.
std::u16string_view clip(const std::u16string& text, std::size_t max_units) {
  std::u16string_view view(text);
  if (view.size() <= max_units) return view;
  std::size_t n = max_units;
  // A high surrogate in the last kept place has lost its partner to the cut, so it goes too: with
  // a limit of 4 and a pair in places 4 and 5, 3 units remain.
  if (n > 0 && view[n - 1] >= 0xD800 && view[n - 1] <= 0xDBFF) --n;
  return view.substr(0, n);
}

void put_units(std::ostream& out, std::u16string_view units) {
  for (char16_t unit : units) pack_uint16(out, static_cast<std::uint16_t>(unit));
}

std::u16string units_from_bytes(const std::string& bytes) {
  // Two bytes make one unit, low byte first; an odd last byte is ignored, so 5 bytes give 2 units.
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto lo = static_cast<unsigned char>(bytes[2 * i]);
    auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  return text;
}

// Reads exactly n bytes into `dest`; a short read is corrupt.
void read_exact(std::istream& in, char* dest, std::size_t n) {
  try {
    // A stream set to throw on failure is translated here, so callers meet one error type
    // whichever way the stream reports.
    in.read(dest, static_cast<std::streamsize>(n));
  } catch (const std::ios_base::failure&) {
    throw corrupt_stream_error();
  }
  if (static_cast<std::size_t>(in.gcount()) != n) throw corrupt_stream_error();
}

// Width may be at most 4, the size of the buffer. Starting from the last byte, 34 12 gives 0x12
// and then 0x1234.
std::uint32_t read_le(std::istream& in, std::size_t width) {
  unsigned char bytes[4] = {};
  read_exact(in, reinterpret_cast<char*>(bytes), width);
  std::uint32_t value = 0;
  for (std::size_t i = width; i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

}  // namespace

void pack_uint8(std::ostream& out, std::uint8_t value) { out.put(static_cast<char>(value)); }

void pack_uint16(std::ostream& out, std::uint16_t value) {
  pack_uint8(out, static_cast<std::uint8_t>(value & 0xFF));
  pack_uint8(out, static_cast<std::uint8_t>(value >> 8));
}

void pack_uint32(std::ostream& out, std::uint32_t value) {
  pack_uint16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  pack_uint16(out, static_cast<std::uint16_t>(value >> 16));
}

// The one-byte prefix is twice the number of units, so "abc" is announced as 6.
void pack_string8(std::ostream& out, const std::u16string& text) {
  std::u16string_view units = clip(text, kMaxString8Units);
  pack_uint8(out, static_cast<std::uint8_t>(units.size() * 2));
  put_units(out, units);
}

void pack_string16(std::ostream& out, const std::u16string& text) {
  std::u16string_view units = clip(text, kMaxString16Units);
  pack_uint16(out, static_cast<std::uint16_t>(units.size() * 2));
  put_units(out, units);
}

std::uint8_t read_uint8(std::istream& in) { return static_cast<std::uint8_t>(read_le(in, 1)); }

std::uint16_t read_uint16(std::istream& in) { return static_cast<std::uint16_t>(read_le(in, 2)); }

std::uint32_t read_uint32(std::istream& in) { return read_le(in, 4); }

std::u16string read_string8(std::istream& in) { return read_fixed_string(read_uint8(in), in); }

std::u16string read_string16(std::istream& in) { return read_fixed_string(read_uint16(in), in); }

std::u16string read_fixed_string(std::size_t byte_count, std::istream& in) {
  return units_from_bytes(read_bytes(byte_count, in));
}

std::string read_bytes(std::size_t byte_count, std::istream& in) {
  std::optional<std::uint64_t> left = bytes_left(in);
  // Refuses an announced length larger than the rest of the stream before allocating anything.
  // When the rest is unknown, the loop below finds the shortage itself.
  if (left && byte_count > *left) throw corrupt_stream_error();
  std::string bytes;
  while (bytes.size() < byte_count) {
    std::size_t done = bytes.size();
    // For 150000 bytes the steps are 65536, 65536 and 18928.
    std::size_t step = std::min(kReadChunk, byte_count - done);
    bytes.resize(done + step);
    read_exact(in, bytes.data() + done, step);
  }
  return bytes;
}

// Measures by seeking to the end and back, so a successful call leaves the read position where it
// was. An empty result means unknown, not zero.
std::optional<std::uint64_t> bytes_left(std::istream& in) {
  if (!in.good()) return std::nullopt;
  try {
    std::streampos here = in.tellg();
    if (here == std::streampos(-1)) return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || !in.good() || end < here) {
      // A failed seek leaves an error state that would block later reads, so it is cleared before
      // going back.
      in.clear();
      in.seekg(here);
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(end - here);
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

}  // namespace pack
