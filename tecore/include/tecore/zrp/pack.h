#pragma once
// Wire primitives shared by every ZRP message: little-endian unsigned numbers
// of 1, 2 and 4 bytes, and texts as UTF-16LE with a byte count in front
// (string16: a 2-byte count, string8: a 1-byte count). Readers throw
// TeCore::Zrp::corrupt_stream_error when the input cannot deliver what it is
// asked for; nothing of a partly read value survives.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace pack {

// Most code units a string16 (32767) or a string8 (127) can carry. Longer
// texts are cut at the limit, never written with a wrapped count.
inline constexpr std::size_t kMaxString16Units = 32767;
inline constexpr std::size_t kMaxString8Units = 127;

void pack_uint8(std::ostream& out, std::uint8_t value);
void pack_uint16(std::ostream& out, std::uint16_t value);
void pack_uint32(std::ostream& out, std::uint32_t value);
void pack_string8(std::ostream& out, const std::u16string& text);
void pack_string16(std::ostream& out, const std::u16string& text);

std::uint8_t read_uint8(std::istream& in);
std::uint16_t read_uint16(std::istream& in);
std::uint32_t read_uint32(std::istream& in);
std::u16string read_string8(std::istream& in);
std::u16string read_string16(std::istream& in);

// Reads exactly `byte_count` bytes as UTF-16LE text (byte_count / 2 units; an
// odd last byte is consumed and dropped).
std::u16string read_fixed_string(std::size_t byte_count, std::istream& in);

// Reads exactly `byte_count` raw bytes. A count larger than what a seekable
// stream still holds fails before anything is allocated; on other streams
// the buffer grows only as bytes actually arrive.
std::string read_bytes(std::size_t byte_count, std::istream& in);

// Bytes between the read position and the end, when the stream can tell.
std::optional<std::uint64_t> bytes_left(std::istream& in);

}  // namespace pack
