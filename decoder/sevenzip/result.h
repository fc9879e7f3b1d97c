#pragma once
// Result codes shared by the archive streams, the folder decoder and the
// extraction driver. They keep the values callers of the library know from the
// archive interfaces, so that the abort code passes through unchanged.

#include <cstdint>

namespace sevenzip {

using Result = int32_t;

inline constexpr Result kOk = 0;
// The packed data is damaged (bad LZMA stream, CRC mismatch, early end).
inline constexpr Result kDataError = 1;
inline constexpr Result kNotImplemented = static_cast<Result>(0x80004001u);
inline constexpr Result kAbort = static_cast<Result>(0x80004004u);
inline constexpr Result kFail = static_cast<Result>(0x80004005u);

}  // namespace sevenzip
