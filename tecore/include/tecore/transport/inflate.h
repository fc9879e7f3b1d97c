#pragma once
// Decompression of reply bodies.

#include <cstddef>
#include <iosfwd>

namespace TeCore {

// Result codes of inflate_gzip (zlib's own values).
inline constexpr int kInflateOk = 0;
inline constexpr int kInflateStreamFailed = -1;  // the input or output stream failed
inline constexpr int kInflateBadData = -3;       // not a valid stream, ended early, or needs a dictionary
inline constexpr int kInflateNoMemory = -4;      // out of memory, or the output would pass the limit

// The largest body, chunk or decompressed output a reply may have.
inline constexpr std::size_t kMaxReplyBytes = 64u * 1024 * 1024;

// Decompresses a gzip (RFC 1952) or zlib (RFC 1950) stream, recognised from
// its header, from `in` to `out` in 16384-byte chunks. Stops at the end of
// the compressed stream; output beyond `max_output` bytes is never produced.
int inflate_gzip(std::istream& in, std::ostream& out, std::size_t max_output = kMaxReplyBytes);

}  // namespace TeCore
