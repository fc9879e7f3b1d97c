// Plain HTTP exchanges against the service simulator on loopback.

#include "tecore/transport/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <thread>
#include <vector>

#include "devservice/service.h"
#include "socket_options.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"
#include "tecore/zrp/msg.h"

namespace {

using namespace std::chrono_literals;
using kilvo::dev::Coding;
using kilvo::dev::Delivery;
using kilvo::dev::Framing;
using kilvo::dev::Reply;
using TeCore::post_request;
using TeCore::reply_holder;
using TeCore::request_endpoint;

// Gives each test its own simulator and points the client at its ports. The client's settings and
// hooks are set through free functions and outlive a test, so SetUp writes them all again, which
// also undoes limits that an earlier test shortened.
class PlainExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    TeCore::service_settings settings;
    settings.host = "localhost";
    settings.zrp_port = std::to_string(service.zrp_port());
    settings.query_port = std::to_string(service.query_port());
    // Limits generous enough for a busy machine; the tests of the limits
    // themselves shorten them.
    settings.connect_timeout = 30s;
    settings.exchange_timeout = 30s;
    TeCore::set_service_settings(settings);
    // An empty function replaces a proxy source that an earlier test may have left.
    TeCore::set_proxy_source({});
    TeCore::set_online_listener([this] { ++online_reports; });
  }
  // The listener captures `this`, so it must be taken out before the fixture is destroyed.
  void TearDown() override { TeCore::set_online_listener({}); }

  std::string query_port() const { return std::to_string(service.query_port()); }

  // The code of the network_exception that `endpoint` fails with, or -1.
  int failure_code(const request_endpoint& endpoint) {
    // Only network_exception is caught; another exception escapes and fails the test. A request
    // that returns normally gives -1, so a test that expects a failure code notices a missing
    // failure too.
    reply_holder reply;
    try {
      post_request(endpoint, reply);
    } catch (const network_exception& e) {
      return static_cast<int>(e.code());
    }
    return -1;
  }

  kilvo::dev::Service service;
  // Atomic because a test may send its request from another thread, as the dead-path test does.
  std::atomic<int> online_reports{0};
};

TEST_F(PlainExchange, ZrpRequestHeadIsExact) {
  // The length is passed because the frame holds a zero byte, at which a plain C string would end:
  // 2 bytes plus the 13 of "rest of frame" give 15, the Content-Length expected below.
  const std::string frame("\x07\x00rest of frame", 15);
  reply_holder reply;
  post_request(request_endpoint("/zrp/msg/", frame), reply);

  ASSERT_EQ(service.request_count(), 1u);
  const auto request = service.requests().front();
  // The whole head is compared as one string, so the order, spelling and spacing of the headers
  // count. Host carries no port, although the simulator's port is a chosen one.
  EXPECT_EQ(request.head,
            "POST /zrp/msg/ HTTP/1.1\r\n"
            "User-Agent: Zrp Client\r\n"
            "Host: localhost\r\n"
            "Content-Length: 15\r\n"
            "Content-Type: application/octet-stream\r\n"
            "Accept: */*\r\n"
            "Accept-Encoding: gzip,deflate\r\n"
            "Enc: UTF-16LE\r\n"
            "Connection: close\r\n"
            "\r\n");
  EXPECT_EQ(request.body, frame);
  EXPECT_EQ(online_reports, 1);
}

TEST_F(PlainExchange, QueryWithoutBodySendsLengthZero) {
  reply_holder reply;
  // This endpoint has a host, a port and a target but no body. The request is still a POST, and
  // the explicit zero length tells the server not to wait for a body.
  post_request(request_endpoint("localhost", query_port(), "/loadThreads.php?ssid=abc"), reply);
  ASSERT_EQ(service.request_count(), 1u);
  const auto request = service.requests().front();
  EXPECT_EQ(request.request_line, "POST /loadThreads.php?ssid=abc HTTP/1.1");
  EXPECT_EQ(request.header("Content-Length"), "0");
  EXPECT_EQ(request.body, "");
  EXPECT_FALSE(request.header("Proxy-Authorization"));
}

Reply reply_with(std::string body, Framing framing, Coding coding = Coding::identity) {
  Reply reply = Reply::octets(std::move(body));
  reply.framing = framing;
  reply.coding = coding;
  return reply;
}

TEST_F(PlainExchange, RepliesAreDecoded) {
  std::string large;
  // The counting text "0;1;2;" and so on does not repeat, so a lost or swapped piece would change
  // it. It stops at the first number that reaches the size, which gives 300002 bytes.
  for (int i = 0; large.size() < 300000; ++i) large += std::to_string(i) + ";";
  Reply five = reply_with("hello", Framing::chunked);
  five.chunk_size = 5;
  Reply failed = reply_with("still delivered", Framing::content_length);
  failed.status = 500;
  // A body that comes in a later read than the head shows whether the reader
  // really follows the framing rather than taking what came with the head.
  const auto later = [](Reply reply) {
    reply.body_delay = 50ms;
    return reply;
  };
  Reply many = reply_with(large, Framing::chunked, Coding::gzip);
  many.chunk_size = 1000;

  // The table copies the replies, so `five`, `failed` and `many` must be completely set up before
  // this point.
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {
      {"plain", reply_with("plain body", Framing::content_length)},
      {"one chunk of 5", five},
      {"gzip", reply_with("zipped body", Framing::content_length, Coding::gzip)},
      {"deflate", reply_with("deflated body", Framing::content_length, Coding::deflate)},
      {"status 500", failed},
      {"empty", reply_with("", Framing::content_length)},
      {"lower-case length", later(reply_with("lower", Framing::lower_case_length))},
      {"body to the close", later(reply_with("until closed", Framing::to_close))},
      {"length, later read", later(reply_with("late body", Framing::content_length))},
      {"chunked, later read", later(reply_with("late chunks", Framing::chunked))},
      {"many gzip chunks", many},
  };
  for (const auto& c : cases) {
    // The same path gets a new reply on each pass. `c.reply.body` is the plain text from before
    // the simulator applies coding and framing, so equality shows that the client undid both.
    service.set_path_reply("/page.php", c.reply);
    reply_holder reply;
    post_request(request_endpoint("localhost", query_port(), "/page.php"), reply);
    EXPECT_EQ(reply.body, c.reply.body) << c.what;
  }
}

TEST_F(PlainExchange, EmptyBodyGivesNoMessage) {
  // An empty body is a successful exchange: post_request does not throw, and only message() shows
  // that there was nothing to read.
  service.set_default_reply(Reply::octets(""));
  reply_holder reply;
  post_request(request_endpoint("/zrp/msg/", std::string("\x07\x00", 2)), reply);
  EXPECT_EQ(reply.body, "");
  EXPECT_FALSE(reply.message());
}

TEST_F(PlainExchange, ReplyFrameIsReadIntoMessage) {
  // Cmd 50 (acknowledgement), transaction 9, a 2-byte body holding code 0.
  service.set_default_reply(
      Reply::octets(std::string("\x32\x00\x09\x00\x00\x00\x02\x00\x00\x00\x00\x00", 12)));
  reply_holder reply;
  post_request(request_endpoint("/zrp/msg/", std::string("\x07\x00", 2)), reply);
  const auto message = reply.message();
  ASSERT_TRUE(message);
  // Numbers in the frame have their low byte first: 32 00 is 50, 09 00 00 00 is 9 and 02 00 00 00
  // is the body length 2. The header takes 10 bytes, which with the body makes 12.
  EXPECT_EQ(message->cmd, 50);
  EXPECT_EQ(message->trans_id, 9u);
}

TEST_F(PlainExchange, UnreadableFrameGivesNoMessage) {
  // The header claims a 100-byte body that is not there.
  service.set_default_reply(Reply::octets(std::string("\x32\x00\x09\x00\x00\x00\x64\x00\x00\x00\x00", 11)));
  // The length bytes 64 00 00 00 say 100, but a single byte follows the 10-byte header. The HTTP
  // exchange itself succeeds, so the mismatch shows as a missing message and not as an exception.
  reply_holder reply;
  post_request(request_endpoint("/zrp/msg/", std::string("\x07\x00", 2)), reply);
  EXPECT_FALSE(reply.message());
}

TEST_F(PlainExchange, ReplyCutShortIsANetworkFailure) {
  for (const Framing framing : {Framing::content_length, Framing::chunked}) {
    Reply cut = reply_with(std::string(100, 'x'), framing);
    // This matters for the chunked pass, where 100 bytes make chunks of 40, 40 and 20. In both
    // framings the client can tell that the end is missing and must not deliver the part it got as
    // a whole body.
    cut.chunk_size = 40;
    cut.delivery = Delivery::close_mid_reply;
    service.set_path_reply("/page.php", cut);
    EXPECT_EQ(failure_code(request_endpoint("localhost", query_port(), "/page.php")), NET_ERROR_OTHER)
        << static_cast<int>(framing);
  }
}

TEST_F(PlainExchange, CorruptGzipIsBadEncoding) {
  Reply corrupt = Reply::octets("this is not gzip at all");
  // The header is added by hand because Coding::gzip would have the simulator really compress the
  // text. The reply arrives complete, so the failure comes from decoding and has its own code.
  corrupt.headers.emplace_back("Content-Encoding", "gzip");
  service.set_path_reply("/page.php", corrupt);
  EXPECT_EQ(failure_code(request_endpoint("localhost", query_port(), "/page.php")), NET_BAD_ENCODING);
}

TEST_F(PlainExchange, RefusedOnEveryAddress) {
  // Nothing listens on this port, so the connection is refused at once instead of running into a
  // limit.
  const std::string port = std::to_string(kilvo::dev::Service::unused_port());
  // "localhost" resolves to the IPv4 and the IPv6 loopback; both refuse.
  EXPECT_EQ(failure_code(request_endpoint("localhost", port, "/")), NET_CONNECTION_REFUSED);
  EXPECT_EQ(online_reports, 0);
}

TEST_F(PlainExchange, UnknownHost) {
  // The ending .invalid is reserved, so no real host can carry this name and the lookup fails.
  EXPECT_EQ(failure_code(request_endpoint("no-such-host.invalid", query_port(), "/")), NET_ERROR_OTHER);
}

TEST_F(PlainExchange, SilentServerFailsWithinTheLimit) {
  Reply silent = Reply::octets("never sent");
  silent.delivery = Delivery::never_answer;
  service.set_path_reply("/page.php", silent);
  // Starting from the current settings keeps the simulator's host and ports; only the exchange
  // limit changes.
  TeCore::service_settings settings = TeCore::current_service_settings();
  settings.exchange_timeout = 500ms;
  TeCore::set_service_settings(settings);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_code(request_endpoint("localhost", query_port(), "/page.php")), NET_ERROR_OTHER);
  // The exchange limit is 500 ms, far below the fixture's 30 s; allow a slow
  // machine plenty of room.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// While a request waits for its reply, a peer that has gone is found by
// keep-alive probes, and a request sent into a dead path by its data never
// being acknowledged: either within a minute, not after the system's 15.
TEST_F(PlainExchange, AConnectionNoticesADeadPathWithinAMinute) {
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  Reply held = Reply::octets("late");
  held.gate = gate;
  service.set_path_reply("/page.php", held);
  // The request needs its own thread because it blocks until the gate opens. Its result does not
  // matter here, only the socket it holds open.
  std::thread request([this] { failure_code(request_endpoint("localhost", query_port(), "/page.php")); });
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s)) << "waited for the request to reach the service";
  // The options must be read while the reply is held back, since the connection is gone once the
  // request ends.
  const std::optional<transport_test::dead_path_options> options =
      transport_test::socket_to(service.query_port());
  // The gate is opened and the thread joined before the checks. A failing ASSERT returns from the
  // test, and destroying a thread that is still joinable would end the whole program.
  gate->open();
  request.join();
  ASSERT_TRUE(options) << "no socket to the service";
  EXPECT_TRUE(transport_test::notices_dead_path_within(*options, 60))
      << "keep-alive " << options->keep_alive << ", idle " << options->idle << " s, every "
      << options->interval << " s, " << options->probes << " probes, unacknowledged data "
      << options->unacknowledged_ms << " ms";
}

TEST_F(PlainExchange, ConnectingHasItsOwnLimit) {
  // A listener whose accept queue is full drops further connection attempts,
  // so connecting to it hangs until the connect limit ends it.
  namespace asio = boost::asio;
  asio::io_context context;
  // Port 0 lets the system pick a free port, which is read back from local_endpoint() below.
  asio::ip::tcp::acceptor full(context, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  full.listen(0);
  std::vector<asio::ip::tcp::socket> fillers;
  // Even a backlog of 0 can let a connection into the queue, so several attempts are made to fill
  // it. The sockets stay in `fillers` because destroying them would close them and give up their
  // attempts.
  for (int i = 0; i < 4; ++i) {
    // Started, never waited for: the context is not run.
    fillers.emplace_back(context);
    fillers.back().async_connect(full.local_endpoint(), [](const boost::system::error_code&) {});
  }
  TeCore::service_settings settings = TeCore::current_service_settings();
  // The two limits are far apart, so a failure within 10 seconds can come only from the connect
  // limit and not from the 60-second exchange limit.
  settings.connect_timeout = 300ms;
  settings.exchange_timeout = 60s;
  TeCore::set_service_settings(settings);
  const auto start = std::chrono::steady_clock::now();
  const std::string port = std::to_string(full.local_endpoint().port());
  EXPECT_EQ(failure_code(request_endpoint("127.0.0.1", port, "/")), NET_ERROR_OTHER);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(online_reports, 0);
}

}  // namespace
