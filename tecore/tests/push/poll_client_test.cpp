// The poll client against the service simulator with scripted poll replies.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <optional>

#include "push_fixture.h"
#include "tecore/push/zrp_poll_client.h"
#include "tecore/session/session_manager.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/replies.h"
#include "transport/name_lookup.h"

namespace {

using namespace push_test;
using kilvo::dev::Delivery;
using kilvo::dev::Framing;
using kilvo::dev::Reply;
using TeCore::Svc::session_manager;
using Clock = TeCore::Util::Clock;

constexpr std::uint16_t kPoll = TeCore::Zrp::Cmd::POLL;

Reply never_answer() {
  Reply reply;
  reply.delivery = Delivery::never_answer;
  return reply;
}

Reply cut_reply(const std::string& body) {
  Reply reply = Reply::octets(body);
  reply.delivery = Delivery::close_mid_reply;
  return reply;
}

// A reply whose head is written by hand (no length of the simulator's own).
Reply raw_head_reply(std::vector<std::pair<std::string, std::string>> headers, std::string body) {
  Reply reply = Reply::octets(std::move(body));
  reply.framing = Framing::to_close;
  reply.headers = std::move(headers);
  return reply;
}

class PollClientTest : public ::testing::Test {
 protected:
  explicit PollClientTest(Clock* clock = nullptr) : clock_(clock ? clock : &recording_) {
    use_service(service_);
    session_.set_session_id("session-1");
    service_.set_command_reply(kPoll, never_answer());
  }
  ~PollClientTest() override { client_.reset(); }

  zrp_poll_client& client() {
    if (!client_) {
      client_ = std::make_unique<zrp_poll_client>(io_, session_, signals_, clock_);
      client_->set_message_sink([this](boost::shared_ptr<TeCore::Zrp::ZRPMsg> msg) {
        if (sink_throws_) {
          sink_throws_ = false;
          throw std::bad_alloc();
        }
        boost::lock_guard<boost::mutex> lock(mutex_);
        messages_.push_back(msg);
      });
    }
    return *client_;
  }

  std::vector<boost::shared_ptr<TeCore::Zrp::ZRPMsg>> messages() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return messages_;
  }
  std::size_t message_count() { return messages().size(); }

  std::vector<kilvo::dev::RecordedRequest> polls() { return service_.requests(); }
  bool await_polls(std::size_t count) { return service_.wait_for_requests(count, 60s); }
  // Waits until no request has reached the simulator for 100 ms (at most 5 s).
  void await_quiet_service() {
    const auto limit = std::chrono::steady_clock::now() + 5s;
    std::size_t seen = service_.request_count();
    auto quiet_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < limit &&
           std::chrono::steady_clock::now() - quiet_since < 100ms) {
      boost::this_thread::sleep_for(boost::chrono::milliseconds(5));
      if (service_.request_count() != seen) {
        seen = service_.request_count();
        quiet_since = std::chrono::steady_clock::now();
      }
    }
  }

  // The body of a poll frame: ack, last length, and three constants.
  static std::string poll_body(unsigned ack, unsigned last_length) {
    return le(ack, 4) + le(last_length, 4) + le(10240, 2) + le(0, 2) + le(300, 2);
  }

  RecordingClock recording_{0.001};
  Clock* clock_;
  TeCore::Svc::SignalManager signals_;
  session_manager session_{signals_};
  SignalLog log_{signals_};
  kilvo::dev::Service service_;
  boost::asio::io_context io_;
  std::unique_ptr<zrp_poll_client> client_;
  boost::mutex mutex_;
  std::vector<boost::shared_ptr<TeCore::Zrp::ZRPMsg>> messages_;
  std::atomic<bool> sink_throws_{false};
};

TEST(PollTiming, DefaultsAreTheServiceProtocols) {
  const poll_timing timing;
  EXPECT_EQ(timing.step_limit, std::chrono::seconds(310));
  EXPECT_EQ(timing.pause, std::chrono::seconds(1));
  EXPECT_EQ(timing.failure_wait, std::chrono::seconds(1));
  EXPECT_EQ(timing.max_failures, 10u);
  EXPECT_EQ(timing.max_body, 1u << 20);
}

TEST_F(PollClientTest, PollHeadAndFrameAreExactAndTheNextPollKeepsTheConnection) {
  const std::string pushed = sms_frame(77, 5, "hi", "10086");
  service_.push_command_reply(kPoll, Reply::octets(pushed));
  client().start_polling();
  ASSERT_TRUE(await_polls(2));
  const auto requests = polls();
  const kilvo::dev::RecordedRequest& first = requests[0];
  EXPECT_EQ(first.request_line, "POST /zrp/msg HTTP/1.1");
  const std::vector<std::string> lines = {"User-Agent: ZRP Client",
                                          "Host: 127.0.0.1",
                                          "Content-Length: 33",
                                          "Content-Type: application/octet-stream",
                                          "Accept: */*",
                                          "Enc: UTF-16LE",
                                          "Keep-Alive: 300",
                                          "Connection: keep-alive"};
  EXPECT_EQ(first.head_lines, lines);
  // Cmd 3, the session as bytes, transaction 1, length 14, body.
  EXPECT_EQ(first.body.substr(0, 2), le(3, 2));
  EXPECT_EQ(first.body.substr(2 + 9, 4), le(1, 4));
  EXPECT_EQ(first.body.substr(2 + 9 + 4), le(14, 4) + poll_body(0, 0));
  EXPECT_EQ(first.body.substr(2, 9), "session-1");
  // The second poll acknowledges the reply and carries its length, on the same connection.
  const kilvo::dev::RecordedRequest& second = requests[1];
  EXPECT_EQ(second.body.substr(2 + 9 + 4 + 4), poll_body(77, static_cast<unsigned>(pushed.size())));
  EXPECT_EQ(second.connection, first.connection);
  ASSERT_EQ(message_count(), 1u);
  EXPECT_EQ(messages()[0]->cmd, 6);
  EXPECT_EQ(session_.get_ack_trans_id(), 77u);
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_ONLINE);
  client().stop_polling();
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
}

TEST_F(PollClientTest, AckAndLastLengthSurviveARestart) {
  const std::string pushed = sms_frame(41, 1, "abc", "1");
  service_.push_command_reply(kPoll, Reply::octets(pushed));
  client().start_polling();
  ASSERT_TRUE(await_polls(2));
  client().stop_polling();
  EXPECT_EQ(client().last_length(), pushed.size());
  client().start_polling();
  ASSERT_TRUE(await_polls(3));
  EXPECT_EQ(polls()[2].body.substr(15), le(14, 4) + poll_body(41, static_cast<unsigned>(pushed.size())));
}

TEST_F(PollClientTest, AFailureInTheMiddleOfABodyDoesNotSpoilTheNextReply) {
  service_.push_command_reply(kPoll, cut_reply(sms_frame(1, 1, "first message cut short", "1")));
  service_.push_command_reply(kPoll, Reply::octets(sms_frame(2, 2, "second", "2")));
  client().start_polling();
  ASSERT_TRUE(eventually([&] { return message_count() == 1; }));
  const auto* sms = dynamic_cast<const TeCore::Zrp::ZRPMsgRecvNotify*>(messages()[0].get());
  ASSERT_NE(sms, nullptr);
  EXPECT_EQ(sms->sms.text, u"second");
  EXPECT_EQ(client().failures(), 0u);
}

TEST_F(PollClientTest, TenFailuresInARowRaiseConnectionLostOnceAndGoOffline) {
  service_.set_refusing(kilvo::dev::Listener::zrp, true);
  client().start_polling();
  ASSERT_TRUE(eventually([&] { return log_.count(TeCore::Svc::CONNECTION_LOST) == 1; }));
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
  EXPECT_EQ(client().failures(), 0u);
  // Nine pauses of 1 + 1 seconds, then the last 1-second wait: 19 seconds in all.
  EXPECT_EQ(recording_.waits_up_to(1s), std::vector<Clock::duration>(19, std::chrono::seconds(1)));
  boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
  EXPECT_EQ(log_.count(TeCore::Svc::CONNECTION_LOST), 1u);
  EXPECT_EQ(log_.count(TeCore::Svc::BIND_CHANGED), 2u);  // online at the start, offline at the end
}

TEST_F(PollClientTest, NineFailuresThenASuccessRaiseNothing) {
  for (int i = 0; i < 9; ++i) service_.push_command_reply(kPoll, Reply::status_only(500));
  service_.push_command_reply(kPoll, Reply::octets(sms_frame(3, 3, "ok", "3")));
  client().start_polling();
  ASSERT_TRUE(eventually([&] { return message_count() == 1; }));
  EXPECT_EQ(client().failures(), 0u);
  EXPECT_EQ(log_.count(TeCore::Svc::CONNECTION_LOST), 0u);
}

TEST_F(PollClientTest, StartWhileRunningRestartsWithoutHanging) {
  client().start_polling();
  ASSERT_TRUE(await_polls(1));
  client().start_polling();
  ASSERT_TRUE(await_polls(2));
  client().stop_polling();
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
}

TEST_F(PollClientTest, AnEmptyReplyPollsAgainAndChangesNothing) {
  service_.push_command_reply(kPoll, Reply::octets(sms_frame(9, 9, "x", "9")));
  service_.push_command_reply(kPoll, Reply::octets(""));
  client().start_polling();
  ASSERT_TRUE(await_polls(3));
  const auto requests = polls();
  EXPECT_EQ(requests[2].body.substr(15 + 4), requests[1].body.substr(15 + 4));
  EXPECT_EQ(client().failures(), 0u);
  EXPECT_EQ(requests[2].connection, requests[1].connection);
}

TEST_F(PollClientTest, WhatAListenerThrowsDropsOnlyThatMessage) {
  sink_throws_ = true;
  service_.push_command_reply(kPoll, Reply::octets(sms_frame(1, 1, "lost", "1")));
  service_.push_command_reply(kPoll, Reply::octets(sms_frame(2, 2, "kept", "2")));
  client().start_polling();
  ASSERT_TRUE(eventually([&] { return message_count() == 1; }));
  EXPECT_EQ(client().failures(), 0u);
}

TEST_F(PollClientTest, ASessionEndedReplyStopsPollingAndKeepsTheAck) {
  service_.push_command_reply(kPoll, Reply::octets(sms_frame(12, 1, "a", "1")));
  service_.push_command_reply(kPoll, Reply::octets(frame(4104, 13, "")));
  client().start_polling();
  ASSERT_TRUE(eventually([&] { return message_count() == 2; }));
  boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
  EXPECT_EQ(service_.request_count(), 2u);
  EXPECT_EQ(session_.get_ack_trans_id(), 12u);
}

// How each kind of reply head is read: the message arrives, or the poll fails at once.
struct FramingCase {
  const char* name;
  Reply reply;
  bool delivers;
};

// The framing cases count failed polls, so the unanswered poll that follows
// each case must not end within the check: its step limit runs on a clock a
// tenth of real time (31 s), not the fixture's thousandth.
class PollFramingTest : public PollClientTest {
 protected:
  PollFramingTest() : PollClientTest(&slower_) {}
  ~PollFramingTest() override { client_.reset(); }

  RecordingClock slower_{0.1};
};

TEST_F(PollFramingTest, RepliesAreReadByTheirLengthOnly) {
  const std::string pushed = sms_frame(5, 5, "framed", "5");
  Reply lower = Reply::octets(pushed);
  lower.framing = Framing::lower_case_length;
  Reply chunked = Reply::octets(pushed);
  chunked.framing = Framing::chunked;
  Reply unbounded = Reply::octets(pushed);
  unbounded.framing = Framing::to_close;
  const std::vector<FramingCase> cases = {
      {"content-length in lower case", lower, true},
      {"trailing bytes after the length are dropped",
       raw_head_reply({{"Content-Length", std::to_string(pushed.size())}}, pushed + "junk after the frame"),
       true},
      {"chunked", chunked, false},
      {"no length", unbounded, false},
      {"one byte over the limit", Reply::octets(std::string((1 << 20) + 1, '\0')), false},
      {"a length of 4 GiB, never sent", raw_head_reply({{"Content-Length", "4294967296"}}, ""), false},
  };
  client().start_polling();
  ASSERT_TRUE(await_polls(1));
  for (const FramingCase& each : cases) {
    SCOPED_TRACE(each.name);
    client().stop_polling();
    // A poll written just before the stop may reach the simulator after it
    // and would take the scripted reply: let the requests settle first.
    await_quiet_service();
    const std::size_t before = message_count();
    const std::size_t polls_before = service_.request_count();
    const unsigned failures_before = client().failures();
    service_.push_command_reply(kPoll, each.reply);
    client().start_polling();
    ASSERT_TRUE(await_polls(polls_before + 2));
    if (each.delivers) {
      // The message reaches the sink on its own thread, maybe after the next poll went out.
      EXPECT_TRUE(eventually([&] { return message_count() == before + 1; }));
    } else {
      EXPECT_EQ(message_count(), before);
      EXPECT_EQ(client().failures(), failures_before + 1);
    }
  }
}

TEST_F(PollClientTest, StopDuringAnOutstandingPollReturnsWithinTwoSeconds) {
  TeCore::Util::SteadyClock real;
  zrp_poll_client client(io_, session_, signals_, &real);
  client.start_polling();
  ASSERT_TRUE(await_polls(1));
  const auto begin = std::chrono::steady_clock::now();
  client.stop_polling();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
  EXPECT_EQ(log_.count(TeCore::Svc::BIND_CHANGED), 2u);
}

// A name lookup that hangs until the test lets it go. Its state is shared
// with the lookup threads, which the client leaves behind and which end
// only after the test has let them go.
class HangingLookup {
 public:
  HangingLookup() {
    TeCore::Transport::set_lookup_function(
        [state = state_](const std::string&, const std::string&, boost::system::error_code& error) {
          boost::unique_lock<boost::mutex> lock(state->mutex);
          ++state->started;
          while (!state->released) state->released_changed.wait(lock);
          error = boost::asio::error::host_not_found;
          return std::vector<boost::asio::ip::tcp::endpoint>();
        });
  }
  ~HangingLookup() {
    TeCore::Transport::set_lookup_function({});
    boost::lock_guard<boost::mutex> lock(state_->mutex);
    state_->released = true;
    state_->released_changed.notify_all();
  }
  int started() {
    boost::lock_guard<boost::mutex> lock(state_->mutex);
    return state_->started;
  }

 private:
  struct state {
    boost::mutex mutex;
    boost::condition_variable released_changed;
    bool released = false;
    int started = 0;
  };
  std::shared_ptr<state> state_ = std::make_shared<state>();
};

TEST_F(PollClientTest, StopDuringAHangingLookupReturnsAtOnce) {
  HangingLookup lookup;
  TeCore::Util::SteadyClock real;
  zrp_poll_client client(io_, session_, signals_, &real);
  client.start_polling();
  ASSERT_TRUE(eventually([&] { return lookup.started() == 1; }));
  const auto begin = std::chrono::steady_clock::now();
  client.stop_polling();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  EXPECT_EQ(client.failures(), 0u);
}

class StalledPollTest : public PollClientTest {
 protected:
  StalledPollTest() : PollClientTest(&manual_) {}
  ~StalledPollTest() override { client_.reset(); }  // before the clock it waits on
  TeCore::Util::ManualClock manual_;
};

TEST_F(StalledPollTest, AStalledReplyTimesOutOnTheDrivenClock) {
  client().start_polling();
  ASSERT_TRUE(await_polls(1));
  // Let the client arm the limit of its header read (the write's limit came before it).
  boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
  ASSERT_TRUE(manual_.await_waiters(1));
  manual_.advance(309s);
  boost::this_thread::sleep_for(boost::chrono::milliseconds(20));
  EXPECT_EQ(client().failures(), 0u);
  manual_.advance(1s);
  // The read is cancelled; the poll thread now waits its second after the failure.
  ASSERT_TRUE(eventually([&] {
    const auto waits = manual_.requested();
    return !waits.empty() && waits.back() == std::chrono::seconds(1) && manual_.waiting() == 1;
  }));
  manual_.advance(1s);
  ASSERT_TRUE(eventually([&] { return client().failures() == 1; }));
  client().stop_polling();
}

TEST_F(StalledPollTest, AHangingLookupTimesOutOnTheDrivenClock) {
  HangingLookup lookup;
  client().start_polling();
  ASSERT_TRUE(eventually([&] { return lookup.started() == 1; }));
  ASSERT_TRUE(manual_.await_waiters(1));  // the connect limit, which covers the lookup
  manual_.advance(TeCore::current_service_settings().connect_timeout);
  // The lookup is left behind; the poll thread waits its second after the failure.
  ASSERT_TRUE(eventually([&] { return manual_.waiting() == 1 && manual_.requested().back() == 1s; }));
  manual_.advance(1s);
  ASSERT_TRUE(eventually([&] { return client().failures() == 1; }));
  client().stop_polling();
}

// A path that swallows every connection request (here a listener whose
// accept queue is full, so the system drops further requests): each connect
// fails at the 15-second connect limit rather than after the system's retries
// (over two minutes), and failures that go on for half a minute end the
// channel with CONNECTION_LOST, fewer than ten of them: the user hears of the
// dead path well within two minutes.
TEST_F(StalledPollTest, ADeadPathFailsEachConnectAtItsLimitAndIsReportedSoon) {
  namespace asio = boost::asio;
  asio::io_context context;
  asio::ip::tcp::acceptor full(context, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  full.listen(0);
  std::vector<asio::ip::tcp::socket> fillers;
  for (int i = 0; i < 4; ++i) {
    fillers.emplace_back(context);
    fillers.back().async_connect(full.local_endpoint(), [](const boost::system::error_code&) {});
  }
  TeCore::service_settings settings = TeCore::current_service_settings();
  settings.host = "127.0.0.1";
  settings.zrp_port = std::to_string(full.local_endpoint().port());
  settings.connect_timeout = 15s;
  TeCore::set_service_settings(settings);

  const Clock::time_point start = manual_.now();
  client().start_polling();
  // Time passes a second at a time whenever the channel waits on the clock.
  ASSERT_TRUE(eventually([&] {
    if (log_.count(TeCore::Svc::CONNECTION_LOST) > 0) return true;
    if (manual_.waiting() > 0 && manual_.now() - start < 400s) manual_.advance(1s);
    return false;
  })) << "waited for CONNECTION_LOST; the clock reached "
      << std::chrono::duration_cast<std::chrono::seconds>(manual_.now() - start).count() << " s";
  // Three connects of 15 s, each followed by 2 s of waits: the third failure
  // comes over 30 s after the first.
  EXPECT_GE(manual_.now() - start, 45s);
  EXPECT_LE(manual_.now() - start, 60s);
  EXPECT_EQ(session_.bind_state(), session_manager::BIND_OFFLINE);
  EXPECT_EQ(log_.count(TeCore::Svc::CONNECTION_LOST), 1u);
}

}  // namespace
