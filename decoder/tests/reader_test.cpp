// Small readers of the 7z reader, and the thread allowance.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "sevenzip/byte_reader.h"
#include "sevenzip/error.h"
#include "sevenzip/lzma_stream_decoder.h"
#include "src/thread_count.h"

namespace {

// Feeds small hand-made inputs to the header byte reader, the thread count parser and the LZMA
// decoder's setup, and checks values at the edges of what each accepts. This helper decodes one
// number and also expects the input to be used up, so an encoding read with the wrong length fails
// even if its value happens to match.
uint64_t number_of(std::vector<uint8_t> bytes) {
  sevenzip::ByteReader reader(bytes);
  uint64_t value = reader.read_number();
  EXPECT_TRUE(reader.at_end());
  return value;
}

TEST(ByteReaderTest, VariableLengthNumbers) {
  EXPECT_EQ(number_of({0x00}), 0u);
  EXPECT_EQ(number_of({0x7F}), 0x7Fu);
  EXPECT_EQ(number_of({0x80, 0x80}), 0x80u);
  EXPECT_EQ(number_of({0xBF, 0xFF}), 0x3FFFu);
  // The leading one bits of the first byte count the bytes that follow. 0xC1 is 110 00001: two
  // more bytes, little-endian, give 0x1234, and the remaining low bits add 1 << 16, making
  // 0x11234.
  EXPECT_EQ(number_of({0xC1, 0x34, 0x12}), 0x11234u);
  EXPECT_EQ(number_of({0xFE, 1, 2, 3, 4, 5, 6, 7}), 0x07060504030201u);
  EXPECT_EQ(number_of({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}), 0x0807060504030201u);
}

TEST(ByteReaderTest, CountsLargerThanTheRestAreRefused) {
  // A count of 5 with only 4 bytes after it. The second input, 0xC0, announces two more bytes and
  // has one.
  std::vector<uint8_t> bytes{0x05, 1, 2, 3, 4};
  sevenzip::ByteReader reader(bytes);
  EXPECT_THROW(reader.read_count(1), sevenzip::Error);
  std::vector<uint8_t> truncated{0xC0, 0x01};
  sevenzip::ByteReader short_reader(truncated);
  EXPECT_THROW(short_reader.read_number(), sevenzip::Error);
}

TEST(ByteReaderTest, BitsAreMostSignificantFirst) {
  std::vector<uint8_t> bytes{0xA0, 0x80};
  sevenzip::ByteReader reader(bytes);
  // 0xA0 is 1010 0000, and the ninth bit is the top bit of 0x80.
  EXPECT_EQ(reader.read_bits(9),
            (std::vector<bool>{true, false, true, false, false, false, false, false, true}));
}

// Values from 1 to 32 are taken and others fall back to 1; digits before other text count, so
// "12abc" gives 12. Length matters too: 259 characters ending in 7 still give 7, while 261 give 1.
TEST(ThreadCountTest, NumberOfProcessorsValues) {
  const std::map<std::string, uint32_t> cases{{"8", 8},
                                              {"1", 1},
                                              {"32", 32},
                                              {"33", 1},
                                              {"0", 1},
                                              {"64", 1},
                                              {"abc", 1},
                                              {"", 1},
                                              {"12abc", 12},
                                              {"-4", 1},
                                              {std::string(259, '0'), 1},
                                              {std::string(258, '0') + "7", 7},
                                              {std::string(260, '0') + "7", 1}};
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(decoder::parse_thread_count(value.c_str()), expected) << value;
  EXPECT_EQ(decoder::parse_thread_count(nullptr), 1u);
}

TEST(ThreadCountTest, ReadsTheEnvironment) {
  setenv("NUMBER_OF_PROCESSORS", "8", 1);
  EXPECT_EQ(decoder::thread_count_from_environment(), 8u);
  unsetenv("NUMBER_OF_PROCESSORS");
  EXPECT_EQ(decoder::thread_count_from_environment(), 1u);
}

// Properties 0x5D (lc 3, lp 0, pb 2), then the dictionary size, little-endian.
std::array<uint8_t, 5> lzma_props(uint32_t dictionary) {
  // 0x5D is 93, or (2 * 5 + 0) * 9 + 3, which packs pb, lp and lc into one byte.
  return {0x5D, static_cast<uint8_t>(dictionary), static_cast<uint8_t>(dictionary >> 8),
          static_cast<uint8_t>(dictionary >> 16), static_cast<uint8_t>(dictionary >> 24)};
}

TEST(LzmaStreamDecoderTest, MemoryIsBoundedByTheDictionaryAndACap) {
  // The window never needs to be larger than the output, so a declared 4 GiB is fine for 1 MiB of
  // data. 0x60100000 is 1.5 GiB plus 1 MiB, and the 2 GiB output is too large to reduce it.
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  const struct {
    const char* what;
    uint32_t dictionary;
    uint64_t output_size;
    sevenzip::Result result;
  } cases[] = {
      {"a usual dictionary", 1u << 24, 3 * kGiB, sevenzip::kOk},
      {"a declared 4 GiB cut to a small output", 0xFFFFFFFFu, 1u << 20, sevenzip::kOk},
      {"a declared 4 GiB for a large output", 0xFFFFFFFFu, 3 * kGiB, sevenzip::kFail},
      {"just above the cap", 0x60100000u, 2 * kGiB, sevenzip::kFail},
  };
  for (const auto& c : cases) {
    sevenzip::LzmaStreamDecoder decoder;
    const auto props = lzma_props(c.dictionary);
    EXPECT_EQ(decoder.init(props, c.output_size), c.result) << c.what;
  }
}

}  // namespace
