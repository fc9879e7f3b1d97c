/*
 * Feeds hand-written HTTP replies to a reply_reader without any socket and checks where it sees
 * the end of a reply, what body it collects and what it refuses. Tables of good and bad replies go
 * through `feed_in_pieces`, which cuts the bytes into pieces of a chosen size and can report the
 * peer's close afterwards. Good replies must end complete with the expected body; bad ones must
 * throw a network_exception. Further tests cover the status, the bytes left unused, the memory
 * block of the body and the limit on the head.
 */
#include "transport/reply_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tecore/transport/network_exception.h"

namespace {

using TeCore::Transport::reply_reader;

// Feeds `bytes` in pieces of `piece` bytes (0: all at once), as a connection
// might deliver them; then reports the close when asked.
void feed_in_pieces(reply_reader& reader, const std::string& bytes, std::size_t piece, bool close) {
  // For an empty reply the loop does not run at all, so the reader hears only of the close; this
  // is how "closed before any byte" is tested.
  std::size_t at = 0;
  while (at < bytes.size() && !reader.complete()) {
    // The last piece may be shorter: 10 bytes in pieces of 7 are fed as 7 and 3.
    const std::size_t size = piece == 0 ? bytes.size() - at : std::min(piece, bytes.size() - at);
    const std::size_t used = reader.feed(std::string_view(bytes).substr(at, size));
    if (used < size) break;  // complete: the rest is not part of the reply
    at += used;
  }
  // The close is reported only to a reader that still waits. It properly ends a body that has no
  // stated length, and is a failure in the middle of anything else.
  if (close && !reader.complete()) reader.peer_closed();
}

// `body` is what the reader collects after removing the framing but before any unpacking, so a
// gzip case expects the raw "z" with `compressed` set.
struct good_case {
  const char* what;
  std::string reply;
  bool close;  // the peer closes after sending
  std::string body;
  bool compressed;
};

// The case with extension and hex reads "3;x=1" as 3 bytes, "hel", and "A" as 10 bytes,
// "0123456789"; the line "T: 1" after the last chunk must not end up in the body.
const std::vector<good_case> kGoodReplies = {
    {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, "hello", false},
    {"status 500 is delivered", "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nok", false, "ok", false},
    {"length in lower case", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello", false, "hello", false},
    {"length without blank", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:3\r\n\r\nabc", false, "abc", false},
    {"bytes beyond the length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabXYZ", false, "ab", false},
    {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, "", false},
    {"one chunk of 5", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
     "hello", false},
    {"chunks with extension and hex",
     "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3;x=1\r\nhel\r\nA\r\n0123456789\r\n0\r\nT: "
     "1\r\n\r\n",
     false, "hel0123456789", false},
    {"chunked wins over length",
     "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
     "ok", false},
    {"no length: body up to the close", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nto the end", true, "to the end",
     false},
    {"no length, empty body", "HTTP/1.1 200 OK\r\n\r\n", true, "", false},
    {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 1\r\n\r\nz", false, "z", true},
    {"deflate", "HTTP/1.1 200 OK\r\ncontent-encoding: Deflate\r\nContent-Length: 1\r\n\r\nz", false, "z",
     true},
    {"identity is not compressed",
     "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 1\r\n\r\nz", false, "z", false},
};

TEST(ReplyReader, GoodRepliesInAnyPieces) {
  for (const auto& c : kGoodReplies) {
    // Small pieces split line ends, chunk sizes and bodies at different places, so the reader has
    // to keep its state between calls; 0 feeds the whole reply at once.
    for (std::size_t piece : {0, 1, 3, 7}) {
      reply_reader reader;
      feed_in_pieces(reader, c.reply, piece, c.close);
      ASSERT_TRUE(reader.complete()) << c.what << " piece " << piece;
      EXPECT_EQ(reader.body(), c.body) << c.what << " piece " << piece;
      EXPECT_EQ(reader.compressed(), c.compressed) << c.what;
    }
  }
}

// A status line without a readable three-digit code gives status 0 and is not an error: the
// headers after it still decide how the body is read.
TEST(ReplyReader, StatusIsReadButDoesNotChangeTheReading) {
  const struct {
    std::string status_line;
    int status;
  } cases[] = {{"HTTP/1.1 500 Internal Server Error", 500},
               {"HTTP/1.0 407 Proxy", 407},
               {"HTTP/1.1 20", 0},
               {"junk", 0}};
  for (const auto& c : cases) {
    reply_reader reader;
    reader.feed(c.status_line + "\r\nContent-Length: 1\r\n\r\nx");
    EXPECT_EQ(reader.status(), c.status) << c.status_line;
    EXPECT_EQ(reader.body(), "x") << c.status_line;
  }
}

TEST(ReplyReader, LengthEndsTheReplyWithoutWaitingForTheClose) {
  reply_reader reader;
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabXYZ";
  // The return value counts only the bytes that belong to the reply, so the 3 bytes of "XYZ" are
  // left to the caller.
  EXPECT_EQ(reader.feed(reply), reply.size() - 3);
  EXPECT_TRUE(reader.complete());
}

// A body of known length is read into one block of that length: a page of
// megabytes is neither copied as it grows nor held at up to twice its size.
TEST(ReplyReader, ABodyOfKnownLengthGoesIntoOneBlock) {
  // 1048576 bytes are exactly 256 pieces of 4096, so the last piece ends right at the stated
  // length.
  const std::size_t length = 1 << 20;
  reply_reader reader;
  reader.feed("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n");
  // Taken after the head and before the first body byte, so the space must already be reserved
  // here. The same address at the end shows that the body was not moved while it filled.
  const char* const block = reader.body().data();
  EXPECT_GE(reader.body().capacity(), length);
  const std::string piece(4096, 'x');
  while (!reader.complete()) reader.feed(piece);
  EXPECT_EQ(reader.body().size(), length);
  EXPECT_EQ(reader.body().data(), block);
}

// There is no expected body, because reading such a reply has to end in an exception.
struct bad_case {
  const char* what;
  std::string reply;
  bool close;
};

TEST(ReplyReader, BadOrOversizedRepliesFail) {
  // The small limit lets short replies exceed it: a length of 17, a chunk size of "11", which is
  // hex for 17, or two chunks of 9 that add up to 18.
  constexpr std::size_t kLimit = 16;
  const std::vector<bad_case> cases = {
      {"closed before any byte", "", true},
      {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Len", true},
      {"closed before the length", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", true},
      {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true},
      {"closed inside a chunk-size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5", true},
      {"closed before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
       true},
      {"length above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n", false},
      {"length that overflows", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", false},
      {"chunk above the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n", false},
      {"chunks that add up above the limit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n9\r\n123456789\r\n", false},
      {"chunk-size line too long",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(300, 'x') + "\r\n", false},
      {"body to the close above the limit", "HTTP/1.1 200 OK\r\n\r\n" + std::string(17, 'b'), true},
  };
  for (const auto& c : cases) {
    // Fed at once or byte by byte, a bad reply must be refused either way, so the check cannot
    // depend on how the bytes arrive.
    for (std::size_t piece : {0, 1}) {
      reply_reader reader(kLimit);
      try {
        feed_in_pieces(reader, c.reply, piece, c.close);
        // Reached only if neither feeding nor the close threw. The failure is recorded without
        // leaving the test, so the remaining cases still run.
        ADD_FAILURE() << c.what << " was accepted";
      } catch (const network_exception& e) {
        EXPECT_EQ(e.code(), NET_ERROR_OTHER) << c.what;
      }
    }
  }
}

TEST(ReplyReader, HeadIsBounded) {
  reply_reader reader;
  // The status line together with kMaxHeadBytes of filler exceeds the bound, and no blank line
  // ever ends the head. The reader must give up by itself, or an endless header would grow its
  // buffer without limit.
  const std::string endless = "HTTP/1.1 200 OK\r\nX: " + std::string(reply_reader::kMaxHeadBytes, 'x');
  EXPECT_THROW(reader.feed(endless), network_exception);
}

}  // namespace
