#pragma once
// The one road of a GUI object's requests to the core. A service runs the
// request on its worker; the handlers the adapter gives it copy the reply
// there and queue it for the GUI thread, where it reaches the owner only
// while the owner lives (the adapter is one of its members) and, when the
// request was bound to a page element, while that element exists. A request
// started as `newest` is superseded by the next such request: its reply is
// dropped. `forget` drops the replies of every request started so far.
// Every request counts in `requests_in_flight` until its reply is queued or
// it is cancelled; a write answered by a signal is watched for its failure
// only.
//
// Nothing of the owner is read on the worker: the reader turns the reply's
// value into the work, and the work runs on the GUI thread.

#include <boost/any.hpp>
#include <functional>
#include <memory>
#include <utility>

#include "base/element_monitor.h"
#include "base/gui_task_queue.h"
#include "common/requests_in_flight.h"
#include "tecore/services/async_service.h"

namespace TeGui {

template <class Owner>
class request_adapter {
 public:
  using work = std::function<void(Owner&)>;
  // Runs on the worker: turns the reply's value into the GUI thread's work.
  using reply_reader = std::function<work(boost::any)>;
  enum class policy { newest, every };

  explicit request_adapter(Owner& owner) : state_(std::make_shared<state>(owner)) {}
  request_adapter(const request_adapter&) = delete;
  request_adapter& operator=(const request_adapter&) = delete;

  // GUI thread. Requests started from now on are delivered only while
  // `element` exists; an empty token binds them to the owner's life alone.
  void bind(monitor_token element) { element_ = element; }
  // GUI thread. Replies of the requests started so far are dropped.
  void forget() { ++state_->epoch; }
  // GUI thread: the generation of the newest request started as `newest`.
  unsigned newest() const { return state_->newest; }

  // GUI thread, before the request starts: gives `service` the adapter's
  // handlers and counts the request. `failure` may be empty; a failure is
  // then only counted.
  void start(TeCore::Svc::AsyncService& service, reply_reader success, reply_reader failure = {},
             policy kind = policy::newest) {
    wire(service, std::move(success), std::move(failure), kind);
    requests_in_flight::instance().started();
  }
  // GUI thread: the handlers of a service kept for many requests, each of
  // which is counted by `count_start` as it starts; every reply is delivered.
  void wire(TeCore::Svc::AsyncService& service, reply_reader success, reply_reader failure = {}) {
    wire(service, std::move(success), std::move(failure), policy::every);
  }
  static void count_start() { requests_in_flight::instance().started(); }
  // GUI thread: a write the core answers with a signal, not a reply. Only its
  // failure comes back through the adapter, and it is not counted here: the
  // core's worker count covers it until it ends.
  void watch_failure(TeCore::Svc::AsyncService& service, reply_reader failure) {
    service.on_failure = [t = ticket_for(policy::every), target = std::weak_ptr<state>(state_),
                          failure = std::move(failure)](boost::any value) {
      deliver(t, target, failure, std::move(value));
    };
  }

  // GUI thread: `later` runs from the GUI task queue under the same rules as
  // a reply of a request that is never superseded.
  void post(work later) const {
    post_gui_task(new delivery(ticket_for(policy::every), state_, std::move(later)));
  }

  // A reader for replies carrying a `T` (a default one when the value holds
  // none), handed to `apply` on the GUI thread.
  template <class T, class Apply>
  static reply_reader payload(Apply apply) {
    return [apply = std::move(apply)](boost::any value) -> work {
      T given{};
      if (auto* held = boost::any_cast<T>(&value)) given = std::move(*held);
      return [apply, given = std::move(given)](Owner& owner) mutable { apply(owner, std::move(given)); };
    };
  }
  // A reader that ignores the reply's value.
  template <class Apply>
  static reply_reader ignoring_value(Apply apply) {
    return [apply = std::move(apply)](boost::any) -> work { return apply; };
  }

 private:
  struct state {
    explicit state(Owner& o) : owner(o) {}
    Owner& owner;
    unsigned epoch = 0;
    unsigned newest = 0;
  };
  struct ticket {
    monitor_token element;
    unsigned epoch = 0;
    unsigned generation = 0;  // 0: never superseded
  };

  class delivery : public tvr_gui_task {
   public:
    delivery(ticket t, std::weak_ptr<state> target, work w)
        : ticket_(t), target_(std::move(target)), work_(std::move(w)) {}
    void run() override {
      if (ticket_.element.id != 0 && !monitor_table::instance().alive(ticket_.element)) return;
      auto target = target_.lock();
      if (!target || target->epoch != ticket_.epoch) return;
      if (ticket_.generation != 0 && ticket_.generation != target->newest) return;
      if (work_) work_(target->owner);
    }

   private:
    ticket ticket_;
    std::weak_ptr<state> target_;
    work work_;
  };

  // On the worker: the reader turns the reply into work for the GUI thread.
  static void deliver(const ticket& t, const std::weak_ptr<state>& target, const reply_reader& reader,
                      boost::any value) {
    if (reader) post_gui_task(new delivery(t, target, reader(std::move(value))));
  }

  ticket ticket_for(policy kind) const {
    ticket t{element_, state_->epoch, 0};
    if (kind == policy::newest) t.generation = ++state_->newest;
    return t;
  }

  void wire(TeCore::Svc::AsyncService& service, reply_reader success, reply_reader failure, policy kind) {
    const ticket t = ticket_for(kind);
    const std::weak_ptr<state> target = state_;
    service.on_success = [t, target, success = std::move(success)](boost::any value) {
      deliver(t, target, success, std::move(value));
      requests_in_flight::instance().finished();
    };
    service.on_failure = [t, target, failure = std::move(failure)](boost::any value) {
      deliver(t, target, failure, std::move(value));
      requests_in_flight::instance().finished();
    };
    service.on_cancelled = [] { requests_in_flight::instance().finished(); };
  }

  std::shared_ptr<state> state_;
  monitor_token element_;
};

}  // namespace TeGui
