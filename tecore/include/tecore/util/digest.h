#pragma once
// Digests and base64 through OpenSSL's EVP interface.

#include <cstddef>
#include <string>
#include <string_view>

namespace TeCore {

// SHA-1 of the bytes of `text` up to its terminating zero, as 40 lower-case
// hexadecimal digits; empty when the digest cannot be computed.
std::string sha1_hex(const char* text);

// MD5 of a file's bytes as 32 lower-case hexadecimal digits; empty when the
// file cannot be read.
std::string md5_file_hex(const std::string& path);

// Standard base64 (RFC 4648) without line breaks.
std::string base64_encode(const void* bytes, size_t length);
inline std::string base64_encode(std::string_view bytes) { return base64_encode(bytes.data(), bytes.size()); }

// Decodes standard base64; returns false on any character outside the
// alphabet or a bad length.
bool base64_decode(std::string_view text, std::string& bytes);

}  // namespace TeCore
