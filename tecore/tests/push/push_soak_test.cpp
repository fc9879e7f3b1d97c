// The simulated phone pushes 10,000 SMS as fast as the channel takes them
// while this test drains the signals on a thread of its own: none lost, none
// doubled, all in order, and memory flat once the channel is warm. Prints
// the pushes per second and the 99th percentile from push to delivered
// signal (the pause between polls shortened to 0).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <fstream>
#include <iostream>

#include "devservice/session_road.h"
#include "push_fixture.h"
#include "tecore/push/push_channel.h"
#include "tecore/util/utf.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace {

using namespace push_test;
namespace Svc = TeCore::Svc;
using steady = std::chrono::steady_clock;

constexpr int kMessages = 10000;
constexpr int kWarm = 1000;

long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Delivers queued signals on its own thread whenever one is queued, and
// records when each pushed SMS (its body is its number) arrived.
class Drainer {
 public:
  explicit Drainer(Svc::SignalManager& signals) : signals_(signals), arrived_(kMessages) {
    ready_ = signals.ready.connect([this](int, boost::any) {
      boost::lock_guard<boost::mutex> lock(mutex_);
      pending_ = true;
      wake_.notify_one();
    });
    message_ = signals.message_changed.connect([this](int action, boost::any value) {
      if (action != Svc::MESSAGE_NEW) return;
      const auto body = TeCore::utf16_to_utf8(boost::any_cast<TeCore::Mdl::Message>(value).body);
      order_.push_back(std::stoi(body));
      const std::size_t index = static_cast<std::size_t>(order_.back());
      if (index < arrived_.size()) arrived_[index] = steady::now();
      delivered_ = static_cast<int>(order_.size());
    });
    thread_ = boost::thread([this] { run(); });
  }
  ~Drainer() { stop(); }
  // Ends the thread; what it recorded may be read afterwards.
  void stop() {
    {
      boost::lock_guard<boost::mutex> lock(mutex_);
      quit_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    ready_.disconnect();
    message_.disconnect();
  }

  int delivered() const { return delivered_.load(); }
  // Read after the thread has ended.
  const std::vector<int>& order() const { return order_; }
  const std::vector<steady::time_point>& arrived() const { return arrived_; }

 private:
  void run() {
    boost::unique_lock<boost::mutex> lock(mutex_);
    while (!quit_) {
      while (!pending_ && !quit_) wake_.wait(lock);
      pending_ = false;
      lock.unlock();
      signals_.processSignals();
      lock.lock();
    }
  }

  Svc::SignalManager& signals_;
  boost::signals2::scoped_connection ready_;
  boost::signals2::scoped_connection message_;
  boost::mutex mutex_;
  boost::condition_variable wake_;
  bool pending_ = false;
  bool quit_ = false;
  std::vector<int> order_;
  std::vector<steady::time_point> arrived_;
  std::atomic<int> delivered_{0};
  boost::thread thread_;
};

// Spins (yielding) until the phone's last push was acknowledged by a poll.
bool until_acknowledged(const kilvo::dev::Phone& phone) {
  const auto deadline = steady::now() + 10s;
  while (phone.pending() != 0) {
    if (steady::now() > deadline) return false;
    boost::this_thread::yield();
  }
  return true;
}

TEST(PushSoak, TenThousandPushedMessagesArriveOnceAndInOrder) {
  auto model = std::make_shared<kilvo::dev::model::Model>();
  kilvo::dev::model::Account account;
  account.name = u"13800000002";
  account.password = u"pw";
  model->put_account(account);
  kilvo::dev::ServiceOptions options;
  options.model = model;
  kilvo::dev::Service service(options);
  auto road = std::make_shared<kilvo::dev::SessionRoad>(model);
  road->serve(service);
  use_service(service);
  kilvo::dev::Phone& phone = road->phone(account.name);

  TeCore::Util::SteadyClock clock;
  Svc::SignalManager signals;
  Svc::session_manager session(signals, &clock);
  session.set_session_id(model->open_session(account.name));
  boost::asio::io_context io;
  auto drainer = std::make_unique<Drainer>(signals);
  push_channel channel(io, push_context{session, signals, {}}, &clock);
  poll_timing timing;
  timing.pause = std::chrono::milliseconds(0);
  channel.client().set_timing(timing);
  channel.client().start_polling();

  std::vector<steady::time_point> pushed(kMessages);
  long warm_resident = 0;
  const auto begin = steady::now();
  for (int i = 0; i < kMessages; ++i) {
    // As fast as the channel takes them: the next push once the last was acknowledged.
    ASSERT_TRUE(until_acknowledged(phone)) << "stuck at " << i;
    // The simulator records every request and stores every SMS; that memory
    // is the simulator's, not the client's, so it is let go as the run goes.
    if (i % 500 == 0) {
      service.clear_requests();
      model->change(account.name, [](kilvo::dev::model::Account& stored) { stored.messages = {}; });
    }
    if (i == kWarm) {
      ASSERT_TRUE(eventually([&] { return drainer->delivered() >= kWarm; }));
      warm_resident = resident_bytes();
    }
    pushed[static_cast<std::size_t>(i)] = steady::now();
    phone.receive_sms(u"10086", TeCore::utf8_to_utf16(std::to_string(i)));
  }
  ASSERT_TRUE(eventually([&] { return drainer->delivered() >= kMessages; }, 30s));
  const auto elapsed = steady::now() - begin;
  const long final_resident = resident_bytes();
  channel.client().stop_polling();
  drainer->stop();

  std::vector<int> expected(kMessages);
  for (int i = 0; i < kMessages; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(drainer->order(), expected);  // none lost, none doubled, in order
  // AddressSanitizer keeps freed memory in quarantine and gives every frame a
  // fake stack, so resident size says nothing about the client there.
  if (!kAddressSanitizer) {
    EXPECT_LT(final_resident - warm_resident, 5L << 20);
  }

  std::vector<double> latencies;
  for (int i = 0; i < kMessages; ++i) {
    const auto index = static_cast<std::size_t>(i);
    latencies.push_back(
        std::chrono::duration<double, std::milli>(drainer->arrived()[index] - pushed[index]).count());
  }
  std::sort(latencies.begin(), latencies.end());
  const double p99 = latencies[latencies.size() * 99 / 100];
  const double per_second = kMessages / std::chrono::duration<double>(elapsed).count();
  std::cout << "push soak: " << static_cast<long>(per_second) << " pushes/s, p99 push to signal " << p99
            << " ms, resident growth " << (final_resident - warm_resident) / 1024 << " KiB\n";
  ::testing::Test::RecordProperty("pushes_per_second", static_cast<int>(per_second));
  ::testing::Test::RecordProperty("p99_microseconds", static_cast<int>(p99 * 1000));
}

}  // namespace
