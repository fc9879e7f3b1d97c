#pragma once

// Content codings the simulator can put on a reply body, through zlib.

#include <string>
#include <string_view>

namespace kilvo::dev {

// RFC 1952 gzip member holding `data`.
std::string gzip_compress(std::string_view data);
// RFC 1950 zlib stream holding `data`: what HTTP calls the "deflate" coding.
std::string zlib_compress(std::string_view data);

}  // namespace kilvo::dev
