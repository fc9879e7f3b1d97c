// Raisers on several threads, delivery on one, and slots connected and
// disconnected meanwhile. Run under ThreadSanitizer (label tsan).

#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/thread.hpp>
#include <map>
#include <vector>

#include "tecore/session/signal_manager.h"

namespace TeCore::Svc {
namespace {

TEST(SignalManagerStress, EveryRecordIsDeliveredOnceInPerThreadOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  SignalManager manager;
  std::atomic<int> ready{0};
  manager.ready.connect([&](int, boost::any) { ready.fetch_add(1, std::memory_order_relaxed); });

  // Only the delivering thread touches `last`; the payload is thread * kPerThread + n.
  std::map<int, int> last;
  int delivered = 0;
  bool in_order = true;
  auto record = [&](int, boost::any value) {
    const int payload = boost::any_cast<int>(value);
    const int thread = payload / kPerThread;
    auto [it, fresh] = last.emplace(thread, payload);
    if (!fresh) {
      in_order = in_order && payload == it->second + 1;
      it->second = payload;
    }
    ++delivered;
  };
  manager.message_changed.connect(record);
  manager.contact_changed.connect(record);

  std::atomic<bool> raising{true};
  std::vector<boost::thread> raisers;
  for (int t = 0; t < kThreads; ++t) {
    raisers.emplace_back([&, t] {
      for (int n = 0; n < kPerThread; ++n) {
        const int payload = t * kPerThread + n;
        if (n % 2) {
          manager.signalMessageChanged(MESSAGE_NOTICE, payload);
        } else {
          manager.signalContactChanged(CONTACT_DELETED, payload);
        }
      }
    });
  }
  // Churn connections on the ready and message signals while both fire.
  std::atomic<int> extra{0};  // outlives the churn: a slot may still run after its disconnect
  boost::thread churn([&] {
    while (raising.load()) {
      auto a = manager.ready.connect([&](int, boost::any) { extra.fetch_add(1); });
      auto b = manager.message_changed.connect([&](int, boost::any) { extra.fetch_add(1); });
      a.disconnect();
      b.disconnect();
    }
  });
  boost::thread delivery([&] {
    while (raising.load()) manager.processSignals();
    manager.processSignals();
  });
  for (auto& raiser : raisers) raiser.join();
  raising = false;
  churn.join();
  delivery.join();

  EXPECT_EQ(delivered, kThreads * kPerThread);
  EXPECT_TRUE(in_order);
  EXPECT_EQ(ready.load(), kThreads * kPerThread);
}

}  // namespace
}  // namespace TeCore::Svc
