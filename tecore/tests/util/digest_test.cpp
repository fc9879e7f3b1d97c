/*
 * Pins the digest and Base64 helpers to known answers and to how they fail: a null text or a
 * missing file yields an empty string, while malformed Base64 makes the decoder return false.
 */
#include "tecore/util/digest.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(Digest, Sha1OfKnownTexts) {
  EXPECT_EQ(TeCore::sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(TeCore::sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(TeCore::sha1_hex(nullptr), "");
}

TEST(Digest, Md5OfFile) {
  const std::string path = ::testing::TempDir() + "md5_input";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is hashed.
  std::ofstream(path, std::ios::binary) << "abc";
  EXPECT_EQ(TeCore::md5_file_hex(path), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(TeCore::md5_file_hex(path + ".missing"), "");
}

TEST(Digest, Base64PaddingAndRoundTrip) {
  const struct {
    std::string bytes, text;
  } cases[] = {{"", ""},
               {"a", "YQ=="},
               {"ab", "YWI="},
               {"abc", "YWJj"},
               {std::string("\0\xFF\x10", 3), "AP8Q"},
               {"user:pa ss", "dXNlcjpwYSBzcw=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(TeCore::base64_encode(c.bytes), c.text);
    std::string decoded;
    ASSERT_TRUE(TeCore::base64_decode(c.text, decoded)) << c.text;
    EXPECT_EQ(decoded, c.bytes);
  }
  std::string out;
  // Unpadded input is refused: three characters do not fill a group of four.
  EXPECT_FALSE(TeCore::base64_decode("abc", out));
  EXPECT_FALSE(TeCore::base64_decode("ab!d", out));
}

}  // namespace
