// The wire primitives: limits of the writers, completeness of the readers.

#include "tecore/zrp/pack.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tecore/zrp/corrupt_stream.h"
#include "test_bytes.h"

namespace {

using TeCore::Zrp::corrupt_stream_error;
using zrp_test::hex;
using zrp_test::to_hex;

TEST(Pack, NumbersAreLittleEndian) {
  std::ostringstream out;
  pack::pack_uint8(out, 0xAB);
  pack::pack_uint16(out, 0x1234);
  pack::pack_uint32(out, 0x89ABCDEF);
  EXPECT_EQ(to_hex(out.str()), "AB 34 12 EF CD AB 89");

  std::istringstream in(out.str());
  EXPECT_EQ(pack::read_uint8(in), 0xAB);
  EXPECT_EQ(pack::read_uint16(in), 0x1234);
  EXPECT_EQ(pack::read_uint32(in), 0x89ABCDEFu);
}

TEST(Pack, StringsRoundTripWithTheirByteCount) {
  const std::u16string text(u"\u4F60a\0b", 4);  // a zero unit survives
  std::ostringstream out;
  pack::pack_string16(out, text);
  pack::pack_string8(out, u"");
  pack::pack_string16(out, u"");
  // The prefix counts bytes, not units: four units give 08 00. The empty 8-bit form is a single 00
  // and the empty 16-bit form is 00 00.
  EXPECT_EQ(to_hex(out.str()), "08 00 60 4F 61 00 00 00 62 00 00 00 00");

  std::istringstream in(out.str());
  EXPECT_EQ(pack::read_string16(in), text);
  EXPECT_EQ(pack::read_string8(in), u"");
  EXPECT_EQ(pack::read_string16(in), u"");
}

TEST(Pack, OverlongTextsAreCutNeverWrapped) {
  std::ostringstream out16;
  pack::pack_string16(out16, std::u16string(40000, u'x'));
  // 40000 units are 80000 bytes, which would wrap to 14464 in a 16-bit count. The text is cut to
  // 32767 units instead, and its 65534 bytes are written as FE FF.
  EXPECT_EQ(out16.str().size(), 2u + 2u * pack::kMaxString16Units);
  EXPECT_EQ(to_hex(out16.str().substr(0, 2)), "FE FF");

  std::ostringstream out8;
  pack::pack_string8(out8, std::u16string(200, u'x'));
  EXPECT_EQ(out8.str().size(), 1u + 2u * pack::kMaxString8Units);

  // A cut that would leave half of a surrogate pair drops the whole pair.
  std::u16string pairs = std::u16string(126, u'x') + u"\U0001F600";
  // The text has 128 units, or 256 bytes, one more than a byte can count. Cutting at 127 units
  // would keep only the high surrogate, so 126 units remain.
  std::ostringstream cut;
  pack::pack_string8(cut, pairs);
  // Where char is signed, 252 would read as -4 without the cast.
  EXPECT_EQ(static_cast<unsigned char>(cut.str()[0]), 126 * 2);
}

TEST(Pack, OddByteCountDropsTheLastByte) {
  // The count of 5 covers two whole units and the lone byte 43; 07 lies beyond it.
  std::istringstream in(hex("05 41 00 42 00 43  07"));
  EXPECT_EQ(pack::read_string8(in), u"AB");
  EXPECT_EQ(pack::read_uint8(in), 7);  // the odd byte was consumed
}

TEST(Pack, ShortInputIsCorrupt) {
  struct Case {
    const char* bytes;
    std::function<void(std::istream&)> read;
  };
  const Case cases[] = {
      {"", [](std::istream& in) { pack::read_uint8(in); }},
      {"01", [](std::istream& in) { pack::read_uint16(in); }},
      {"01 02 03", [](std::istream& in) { pack::read_uint32(in); }},
      {"04 00 41 00", [](std::istream& in) { pack::read_string16(in); }},
      {"03 41 00", [](std::istream& in) { pack::read_string8(in); }},
      {"41", [](std::istream& in) { pack::read_string16(in); }},
      {"41 00 42", [](std::istream& in) { pack::read_fixed_string(4, in); }},
  };
  // The inputs end inside a number, inside a length prefix, or before the text that a prefix or
  // the caller announced.
  for (const Case& c : cases) {
    std::istringstream in(hex(c.bytes));
    EXPECT_THROW(c.read(in), corrupt_stream_error) << c.bytes;
  }
}

TEST(Pack, StreamsThatThrowStillReportCorruptStream) {
  std::istringstream in(hex("01"));
  // With this mask the stream throws its own exception on a short read, and the reader has to turn
  // that into corrupt_stream_error.
  in.exceptions(std::ios::failbit | std::ios::eofbit);
  try {
    pack::read_uint32(in);
    FAIL() << "no exception";
  } catch (const corrupt_stream_error& e) {
    EXPECT_STREQ(e.what(), "corrupt stream");
  }
}

TEST(Pack, FixedStringReadsAWholeReplyBody) {
  const std::string body = hex("7B 00 7D 00 0A");
  std::istringstream in(body);
  // A fixed string has no prefix in the stream; the caller passes the byte count. Here it is 5, so
  // the odd last byte is dropped.
  EXPECT_EQ(pack::read_fixed_string(body.size(), in), u"{}");
}

}  // namespace
