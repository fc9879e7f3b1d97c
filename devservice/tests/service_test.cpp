/*
 * Scripts a Service, talks to it over loopback sockets and checks two sides of the same exchange:
 * the bytes on the wire and the requests the service recorded. A test builds its own Service, so
 * scripts and records do not carry over from one test to the next. Replies are scripted before the
 * request meant to get them, except in the parallel test, which scripts while clients run. Replies
 * are compared as raw text, so framing, compression and early closes stay visible instead of being
 * hidden by an HTTP library.
 */
#include "devservice/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "raw_http.h"

namespace kilvo::dev {
namespace {

using namespace std::chrono_literals;
using test::post_request;
using test::raw_exchange;
using test::split_reply;

// A frame as the client writes it: Cmd, session id, transaction, length, body.
std::string frame(std::uint16_t cmd, std::string_view body) {
  // The fixed part is 2 + 36 + 4 + 4 = 46 bytes, so a frame with an empty body is 46 bytes long.
  std::string bytes;
  // The command goes out low byte first: 0x0107 becomes 07 01.
  bytes.push_back(static_cast<char>(cmd & 0xFF));
  bytes.push_back(static_cast<char>(cmd >> 8));
  bytes += std::string(36, '0');
  // The explicit length keeps the three zero bytes; built from the bare literal, the string would
  // end after the 05 and every later field would shift.
  bytes += std::string("\x05\x00\x00\x00", 4);
  const auto length = static_cast<std::uint32_t>(body.size());
  // Little-endian as well: a body of 3 bytes gives 03 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
  bytes += body;
  return bytes;
}

// Sends one POST to the plain port and splits the answer. The service has to close the connection
// after replying, since the exchange otherwise lasts until its time limit and the check on
// peer_closed fails. That check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
test::RawReply post(const Service& service, std::string_view target, std::string_view body) {
  const auto result = raw_exchange(service.zrp_port(), post_request(target, body));
  EXPECT_TRUE(result.peer_closed);
  return split_reply(result.bytes);
}

// The kept reply is set before the one-time ones and still comes last, so the order does not
// depend on which was scripted first. The fourth request shows that the kept reply is not used up.
TEST(DevServiceScript, CommandRepliesTakeOneTimeRepliesFirstThenTheKeptOne) {
  Service service;
  service.set_command_reply(7, Reply::octets("kept"));
  service.push_command_reply(7, Reply::octets("first"));
  service.push_command_reply(7, Reply::octets("second"));

  EXPECT_EQ(post(service, "/zrp/msg/", frame(7, "")).body, "first");
  EXPECT_EQ(post(service, "/zrp/msg/", frame(7, "")).body, "second");
  EXPECT_EQ(post(service, "/zrp/msg/", frame(7, "")).body, "kept");
  EXPECT_EQ(post(service, "/zrp/msg/", frame(7, "")).body, "kept");
}

TEST(DevServiceScript, RoutesByCommandThenPathThenDefault) {
  Service service;
  service.set_command_reply(1, Reply::octets("bind"));
  service.set_path_reply("/zrp/msg/", Reply::octets("any frame"));
  service.set_path_reply("/loadThreads.php", Reply::utf16(u"{\"data\":null}"));

  // Both a command script and a path script match this request, and the command wins. Command 9
  // below has no script of its own and falls through to the path.
  EXPECT_EQ(post(service, "/zrp/msg/", frame(1, "\x04")).body, "bind");
  EXPECT_EQ(post(service, "/zrp/msg/", frame(9, "")).body, "any frame");
  // A client that treats the simulator as its proxy sends absolute targets.
  EXPECT_EQ(post(service, "https://svc.test:8443/zrp/msg/", frame(1, "")).body, "bind");
  // Query string and an absolute (proxied) target do not change the route.
  const auto page = post(service, "http://svc.test:81/loadThreads.php?ssid=abc&page=1", "");
  // The 13 characters become 26 bytes, each followed by a zero byte and with no byte order mark in
  // front. The length must be given, as the literal is full of zero bytes.
  EXPECT_EQ(page.body, std::string("{\0\"\0d\0a\0t\0a\0\"\0:\0n\0u\0l\0l\0}\0", 26));
  // No default reply is set yet, so an unmatched path gets a 404 with an empty body.
  const auto missing = post(service, "/nothing.php", "");
  EXPECT_EQ(missing.status_line, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing.body, "");

  // Clearing also drops the command script: the same command 1 that was answered with "bind" is
  // now a 404.
  service.clear_replies();
  EXPECT_EQ(post(service, "/zrp/msg/", frame(1, "")).status_line, "HTTP/1.1 404 Not Found");
  service.set_default_reply(Reply::octets("fallback"));
  EXPECT_EQ(post(service, "/else", "").body, "fallback");
}

TEST(DevServiceRecorder, KeepsHeadLinesExactlyAsSentWithPortAndBody) {
  Service service;
  // The three body bytes include a zero and a byte above 0x7F, which would expose any handling of
  // the body as text. With the 46 fixed bytes the length is 49.
  const std::string body = frame(0x0107, std::string("\0\x01\xff", 3));
  // The lower-case header name and the two spaces after "Enc:" are deliberate irregularities; a
  // recorder that rebuilt the lines from parsed headers would lose them.
  const std::string request =
      "POST /zrp/msg/ HTTP/1.1\r\nUser-Agent: Zrp Client\r\nHost: svc.test\r\n"
      "content-length: " +
      std::to_string(body.size()) + "\r\nEnc:  UTF-16LE\r\nConnection: close\r\n\r\n" + body;
  // The reply does not matter here. Each exchange ends before the next begins, which fixes the
  // order that requests[0] and requests[1] rely on.
  raw_exchange(service.zrp_port(), request);
  const std::string page =
      "POST http://svc.test:81/loadMessages.php?ssid=s1 HTTP/1.1\r\nHost: svc.test\r\n\r\n";
  raw_exchange(service.query_port(), page);

  const auto requests = service.requests();
  // An ASSERT, because the indexing below would run past the end if a request were missing.
  ASSERT_EQ(requests.size(), 2u);
  const RecordedRequest& zrp = requests[0];
  EXPECT_EQ(zrp.listener, Listener::zrp);
  EXPECT_EQ(zrp.port, service.zrp_port());
  EXPECT_EQ(zrp.request_line, "POST /zrp/msg/ HTTP/1.1");
  EXPECT_EQ(zrp.head_lines, (std::vector<std::string>{"User-Agent: Zrp Client", "Host: svc.test",
                                                      "content-length: " + std::to_string(body.size()),
                                                      "Enc:  UTF-16LE", "Connection: close"}));
  // The recorded head runs through the empty line that ends it, so head plus body gives back the
  // whole request.
  EXPECT_EQ(zrp.head, request.substr(0, request.size() - body.size()));
  EXPECT_EQ(zrp.body, body);
  EXPECT_EQ(zrp.command, 0x0107);
  // The lookup ignores case and drops both leading spaces, while head_lines above keeps them.
  EXPECT_EQ(zrp.header("ENC"), "UTF-16LE");
  EXPECT_EQ(zrp.header("Proxy-Authorization"), std::nullopt);

  const RecordedRequest& query = requests[1];
  EXPECT_EQ(query.listener, Listener::query);
  EXPECT_EQ(query.port, service.query_port());
  // The target stays as sent; the path loses scheme, host, port and query.
  EXPECT_EQ(query.target, "http://svc.test:81/loadMessages.php?ssid=s1");
  EXPECT_EQ(query.path, "/loadMessages.php");
  EXPECT_EQ(query.body, "");
  // Without a frame there is no command at all, which differs from command 0.
  EXPECT_EQ(query.command, std::nullopt);

  service.clear_requests();
  EXPECT_EQ(service.request_count(), 0u);
}

// One case per way a reply can be framed or coded; each is read back from the raw bytes.
struct WireCase {
  const char* name;
  Reply reply;
  const char* framing_header;  // the header line that must be present, "name: value"
  // Looked up with exact case, so "Content-Length" counts as absent when only "content-length" was
  // sent.
  const char* absent_header;   // a header that must not be present
};

TEST(DevServiceFaults, FramingsAndCodingsOnTheWire) {
  const std::string payload = "hello, framed world";
  // Starts each case from a fresh reply, so a change made for one case cannot leak into another.
  auto with = [&](auto change) {
    Reply reply = Reply::octets(payload);
    change(reply);
    return reply;
  };
  const WireCase cases[] = {
      {"length", with([](Reply&) {}), "Content-Length: 19", "Transfer-Encoding"},
      {"lower-case length", with([](Reply& r) { r.framing = Framing::lower_case_length; }),
       "content-length: 19", "Content-Length"},
      {"to close", with([](Reply& r) { r.framing = Framing::to_close; }), "Connection: close",
       "Content-Length"},
      {"chunked", with([](Reply& r) { r.framing = Framing::chunked, r.chunk_size = 5; }),
       "Transfer-Encoding: chunked", "Content-Length"},
      {"gzip", with([](Reply& r) { r.coding = Coding::gzip; }), "Content-Encoding: gzip",
       "Transfer-Encoding"},
      {"deflate chunked", with([](Reply& r) { r.coding = Coding::deflate, r.framing = Framing::chunked; }),
       "Content-Encoding: deflate", "Content-Length"},
      {"body after a pause", with([](Reply& r) { r.body_delay = 50ms; }), "Content-Length: 19",
       "Transfer-Encoding"},
  };
  Service service;
  for (const WireCase& each : cases) {
    SCOPED_TRACE(each.name);
    // A one-time reply is queued for each case and used up by its single request, so no case can
    // be answered with the reply of the one before.
    service.push_path_reply("/case", each.reply);
    const auto result = raw_exchange(service.zrp_port(), post_request("/case", ""));
    ASSERT_TRUE(result.peer_closed);
    auto reply = split_reply(result.bytes);
    EXPECT_EQ(reply.status_line, "HTTP/1.1 200 OK");
    const std::string line = each.framing_header;
    const auto colon = line.find(": ");
    // Looking up a missing name yields an empty string, so an absent header fails this comparison
    // instead of throwing.
    EXPECT_EQ(reply.headers[line.substr(0, colon)], line.substr(colon + 2));
    EXPECT_EQ(reply.headers.count(each.absent_header), 0u);
    std::string body = reply.body;
    // Chunking is the outer layer and has to come off first; the "deflate chunked" case goes
    // through both steps.
    if (each.reply.framing == Framing::chunked) body = test::dechunk(body);
    if (each.reply.coding != Coding::identity) body = test::inflate_any(body);
    EXPECT_EQ(body, payload);
  }
}

TEST(DevServiceFaults, ChunksAreCutAtTheChunkSize) {
  Service service;
  Reply reply = Reply::octets("abcdefghijkl");
  reply.framing = Framing::chunked;
  reply.chunk_size = 5;
  service.set_path_reply("/c", reply);
  const auto result = raw_exchange(service.zrp_port(), post_request("/c", ""));
  // Twelve bytes at a chunk size of 5 give chunks of 5, 5 and 2, then the zero-length chunk that
  // ends the body.
  EXPECT_EQ(split_reply(result.bytes).body, "5\r\nabcde\r\n5\r\nfghij\r\n2\r\nkl\r\n0\r\n\r\n");
}

TEST(DevServiceFaults, CompressedBodiesCarryTheirWrappers) {
  Service service;
  Reply gzip = Reply::octets("payload");
  gzip.coding = Coding::gzip;
  // A copy that differs in its coding alone, so the two replies carry the same text in different
  // wrappers.
  Reply deflate = gzip;
  deflate.coding = Coding::deflate;
  service.push_path_reply("/z", gzip);
  service.push_path_reply("/z", deflate);
  const auto gzip_body = split_reply(raw_exchange(service.zrp_port(), post_request("/z", "")).bytes).body;
  const auto zlib_body = split_reply(raw_exchange(service.zrp_port(), post_request("/z", "")).bytes).body;
  ASSERT_GE(gzip_body.size(), 2u);
  EXPECT_EQ(gzip_body.substr(0, 2), "\x1f\x8b");
  ASSERT_GE(zlib_body.size(), 2u);
  // A bare deflate stream would lack this header byte. As an example of the rule below, 78 9C is
  // 30876, which is 31 times 996.
  EXPECT_EQ(zlib_body[0], '\x78');
  // A zlib header's first two bytes form a multiple of 31.
  EXPECT_EQ(((static_cast<unsigned char>(zlib_body[0]) << 8) | static_cast<unsigned char>(zlib_body[1])) % 31,
            0);
}

TEST(DevServiceFaults, StatusCodeAndReasonAsScripted) {
  Service service;
  Reply error = Reply::octets("oops");
  // No reason is scripted, so the status line gets the standard phrase for 500. The reply with 299
  // brings its own.
  error.status = 500;
  Reply odd = Reply::status_only(299);
  odd.reason = "Odd But Fine";
  service.push_path_reply("/s", error);
  service.push_path_reply("/s", odd);
  const auto first = split_reply(raw_exchange(service.zrp_port(), post_request("/s", "")).bytes);
  EXPECT_EQ(first.status_line, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(first.body, "oops");
  EXPECT_EQ(split_reply(raw_exchange(service.zrp_port(), post_request("/s", "")).bytes).status_line,
            "HTTP/1.1 299 Odd But Fine");
}

TEST(DevServiceFaults, CloseMidReplySendsLessThanAnnounced) {
  Service service;
  Reply reply = Reply::octets(std::string(1000, 'x'));
  reply.delivery = Delivery::close_mid_reply;
  service.set_path_reply("/cut", reply);
  const auto result = raw_exchange(service.zrp_port(), post_request("/cut", ""));
  EXPECT_TRUE(result.peer_closed);
  auto cut = split_reply(result.bytes);
  // The head arrives whole and announces 1000 bytes, but only half of them follow before the
  // close.
  EXPECT_EQ(cut.headers["Content-Length"], "1000");
  EXPECT_EQ(cut.body, std::string(500, 'x'));
}

TEST(DevServiceFaults, NeverAnswerRecordsTheRequestAndHoldsTheConnection) {
  Service service;
  Reply reply;
  reply.delivery = Delivery::never_answer;
  service.set_command_reply(3, reply);
  // The short limit ends the wait, as this connection stays silent. The target lacks the final
  // slash, yet the request still has to reach the script for command 3.
  const auto result = raw_exchange(service.zrp_port(), post_request("/zrp/msg", frame(3, "")), 300ms);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.bytes, "");
  // The client gave up after 300 ms; on a busy machine the service may read
  // the request only after that.
  ASSERT_TRUE(service.wait_for_requests(1, 60s)) << "the request never reached the service";
  EXPECT_EQ(service.request_count(), 1u);
  EXPECT_EQ(service.requests()[0].command, 3);
}

TEST(DevServiceFaults, StopClosesAConnectionThatIsNeverAnswered) {
  auto service = std::make_unique<Service>();
  Reply reply;
  reply.delivery = Delivery::never_answer;
  service->set_default_reply(reply);
  // Read before the thread starts, so that this thread does not use the service while the other
  // one stops it.
  const auto port = service->zrp_port();
  std::thread stopper([&] {
    // Stopping only after the request has arrived makes sure a held connection exists to be
    // closed. A failed ASSERT leaves just this lambda; the exchange below then ends at its own
    // limit and the test fails on peer_closed.
    ASSERT_TRUE(service->wait_for_requests(1, 10s));
    service->stop();
  });
  const auto result = raw_exchange(port, post_request("/held", ""));
  stopper.join();
  EXPECT_TRUE(result.peer_closed);
  EXPECT_EQ(result.bytes, "");
}

TEST(DevServiceFaults, RefusingListenerRefusesAndComesBackOnTheSamePort) {
  Service service;
  // Noted while the listener is open, to connect to the same port during the refusal and to
  // compare afterwards.
  const auto port = service.query_port();
  service.set_refusing(Listener::query, true);
  const auto refused = raw_exchange(port, post_request("/p", ""));
  EXPECT_FALSE(refused.connected);
  EXPECT_EQ(refused.connect_error, ECONNREFUSED);

  service.set_refusing(Listener::query, false);
  EXPECT_EQ(service.query_port(), port);
  EXPECT_TRUE(raw_exchange(port, post_request("/p", "")).peer_closed);
  EXPECT_EQ(raw_exchange(Service::unused_port(), "").connect_error, ECONNREFUSED);
}

// A slow forwarder in front of one port: its replies wait, the others' do not.
TEST(DevServiceFaults, ADelayedListenerAnswersLateAndTheOthersAtOnce) {
  Service service;
  service.set_default_reply(Reply::utf16(u"{}"));
  service.set_reply_delay(Listener::query, 400ms);
  // The steady clock cannot jump when the system time is set. The delay is checked from below
  // only, since a busy machine may add to it.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(raw_exchange(service.query_port(), post_request("/p", "")).peer_closed);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
  service.set_reply_delay(Listener::query, 0ms);
  EXPECT_EQ(service.request_count(), 1u);
  EXPECT_NE(split_reply(raw_exchange(service.query_port(), post_request("/p", "")).bytes).status_line, "");
}

TEST(DevServiceConcurrency, ScriptsAndRecordsWhileClientsRunInParallel) {
  Service service;
  // Set before the clients start: 60 requests meet at most 20 one-time replies, and the rest need
  // this one.
  service.set_command_reply(2, Reply::octets("kept"));
  constexpr int clients = 6;
  constexpr int each = 10;
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      for (int i = 0; i < each; ++i) {
        const auto body =
            split_reply(raw_exchange(service.zrp_port(), post_request("/zrp/msg/", frame(2, ""))).bytes).body;
        // Which of the two replies a request gets depends on timing, so either counts; an empty or
        // damaged body does not.
        if (body == "kept" || body == "once") ++answered;
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    service.push_command_reply(2, Reply::octets("once"));
    (void)service.request_count();
  }
  // The threads use the service and the counter by reference, so they must end before either is
  // read for the final checks or destroyed.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), clients * each);
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(clients * each));
  for (const auto& request : requests) EXPECT_EQ(request.command, 2);
}

// A model route that takes long (the page of a big address book) must not
// hold up the answers to other connections meanwhile.
TEST(DevServiceConcurrency, AModelRouteAtWorkHoldsUpNoOtherRequest) {
  Service service;
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool released = false;
  service.set_model_path_route("/slow", [&](const RecordedRequest&, model::Model&) -> std::optional<Reply> {
    // The mutex guards both flags. Waiting releases it, which lets the test thread see that the
    // route has started and later set the release flag.
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return Reply::octets("slow");
  });
  service.set_model_path_route("/quick", [](const RecordedRequest&, model::Model&) -> std::optional<Reply> {
    return Reply::octets("quick");
  });
  std::string slow_body;
  // The exchange blocks until its reply arrives, so it needs a thread of its own while the quick
  // request is made.
  std::thread slow_client([&] {
    slow_body = split_reply(raw_exchange(service.zrp_port(), post_request("/slow", ""), 60s).bytes).body;
  });
  // Kept in a variable and asserted only after the join: returning early would destroy a joinable
  // thread, which ends the whole program.
  bool slow_started = false;
  {
    std::unique_lock lock(mutex);
    slow_started = changed.wait_for(lock, 60s, [&] { return started; });
  }
  // Sent while the slow route is certain to be waiting. If routes ran one after another, this
  // would get nothing until its 60 seconds passed.
  const std::string quick_body =
      slow_started ? split_reply(raw_exchange(service.zrp_port(), post_request("/quick", ""), 60s).bytes).body
                   : "";
  {
    // Done whether or not the quick reply came, as the slow route and its client would otherwise
    // stay blocked.
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  slow_client.join();
  ASSERT_TRUE(slow_started) << "the slow route never started";
  EXPECT_EQ(quick_body, "quick") << "the quick route waited for the slow one";
  EXPECT_EQ(slow_body, "slow");
}

TEST(DevServiceOptions, ServesOnIpv6Loopback) {
  ServiceOptions options;
  options.address = "::1";
  Service service(options);
  service.set_default_reply(Reply::octets("six"));
  // Uses its own socket because raw_exchange connects to the IPv4 loopback address only.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v6::loopback(), service.zrp_port()});
  boost::asio::write(socket, boost::asio::buffer(post_request("/", "")));
  std::string bytes;
  boost::system::error_code error;
  // Reading to the end finishes with eof on an orderly close; the overload with an error code
  // reports that instead of throwing.
  boost::asio::read(socket, boost::asio::dynamic_buffer(bytes), error);
  EXPECT_EQ(error, boost::asio::error::eof);
  EXPECT_EQ(split_reply(bytes).body, "six");
}

TEST(DevServiceOptions, RefusesAddressesOffLoopback) {
  ServiceOptions options;
  // This address stands for all IPv4 interfaces, and the constructor refuses it by throwing.
  options.address = "0.0.0.0";
  EXPECT_THROW(Service{options}, std::runtime_error);
}

}  // namespace
}  // namespace kilvo::dev
