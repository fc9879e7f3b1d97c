#pragma once
// What the push tests share: a recording clock, frames of pushed messages, a
// recorder of delivered signals, and the simulator with the core's endpoint
// settings pointed at it.

#include <boost/any.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "../zrp/test_bytes.h"
#include "devservice/service.h"
#include "tecore/session/signal_manager.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"
#include "tecore/util/clock.h"

namespace push_test {

using namespace std::chrono_literals;
using zrp_test::frame;
using zrp_test::le;
using zrp_test::s16;

// A steady clock that runs `scale` times as long and records every wait.
class RecordingClock final : public TeCore::Util::Clock {
 public:
  explicit RecordingClock(double scale) : steady_(scale) {}
  time_point now() const override { return steady_.now(); }
  using Clock::wait_for;
  bool wait_for(duration length, TeCore::Util::WaitCancel& cancel) override {
    {
      boost::lock_guard<boost::mutex> lock(mutex_);
      waits_.push_back(length);
    }
    return steady_.wait_for(length, cancel);
  }
  // The recorded waits no longer than `at_most` (the pauses, not step limits).
  std::vector<duration> waits_up_to(duration at_most) const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    std::vector<duration> out;
    for (duration each : waits_)
      if (each <= at_most) out.push_back(each);
    return out;
  }

 private:
  TeCore::Util::SteadyClock steady_;
  mutable boost::mutex mutex_;
  std::vector<duration> waits_;
};

// Cmd 6: an SMS from `number`.
inline std::string sms_frame(unsigned trans_id, unsigned msg_id, std::string_view text,
                             std::string_view number, unsigned notice = 0) {
  return frame(6, trans_id, le(msg_id, 4) + le(0, 4) + le(notice, 2) + s16(text) + s16(number) + le(0, 2));
}

// Signals delivered by processSignals, in order, from every queued kind.
class SignalLog {
 public:
  struct entry {
    int kind;  // 0 contact, 1 message, 3 session, 9 ack
    int action;
    boost::any value;
  };

  explicit SignalLog(TeCore::Svc::SignalManager& signals) : signals_(signals) {
    connect(signals.contact_changed, 0);
    connect(signals.message_changed, 1);
    connect(signals.session_changed, 3);
    connect(signals.ack, 9);
  }

  // Delivers what is queued and returns everything delivered so far.
  std::vector<entry> delivered() {
    signals_.processSignals();
    return log_;
  }
  std::size_t count(int action) {
    std::size_t n = 0;
    for (const entry& each : delivered()) n += each.action == action;
    return n;
  }
  void clear() {
    signals_.processSignals();
    log_.clear();
  }

 private:
  void connect(TeCore::Svc::SignalManager::signal_type& signal, int kind) {
    signal.connect([this, kind](int action, boost::any value) { log_.push_back({kind, action, value}); });
  }

  TeCore::Svc::SignalManager& signals_;
  std::vector<entry> log_;  // written by processSignals on the test thread only
};

// Points the core at `service` (plain ZRP port, no proxy).
inline void use_service(const kilvo::dev::Service& service) {
  TeCore::service_settings settings;
  settings.host = "127.0.0.1";
  settings.zrp_port = std::to_string(service.zrp_port());
  // The poll's lookup and connect are held to this on the test's scaled clock:
  // as long as its other steps, so that a busy machine never fails a connect
  // on loopback. A request's connect is still held to its exchange limit.
  settings.connect_timeout = 310s;
  settings.exchange_timeout = 5s;
  TeCore::set_service_settings(settings);
  TeCore::set_proxy_source({});
}

// Polls `done` every millisecond until it holds or `limit` passes.
template <class Condition>
bool eventually(Condition done, std::chrono::milliseconds limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    boost::this_thread::sleep_for(boost::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace push_test
