#pragma once
// The one road of a GUI object's requests to the core. A service runs the
// request on its worker; the handlers the adapter gives it copy the reply
// there and queue it for the GUI thread, where it reaches the owner only
// while the owner lives (the adapter is one of its members) and, when the
// request was bound to a page element, while that element exists. A request
// started as `newest` is superseded by the next such request: its reply is
// dropped. `forget` drops the replies of every request started so far.
// Every request started counts in `requests_in_flight` until its reply is
// queued or it is cancelled. A request whose outcome the core tells
// elsewhere or not at all (a write answered by a signal, a sign-in, a
// download a cancel ends silently) is watched instead: what it does report
// comes back the same way, uncounted.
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
  // GUI thread, before the request starts: gives `service` the adapter's
  // handlers and counts the request. `failure` may be empty; a failure is
  // then only counted.
  void start(TeCore::Svc::AsyncService& service, reply_reader success, reply_reader failure = {},
             policy kind = policy::newest) {
    wire(service, std::move(success), std::move(failure), kind);
    requests_in_flight::instance().started();
  }
  // GUI thread: a request the core answers elsewhere (a signal) or not at
  // all. Only the handlers given are set; they deliver every report, and the
  // request is not counted here: the core's worker count covers it.
  void watch(TeCore::Svc::AsyncService& service, reply_reader success, reply_reader failure,
             work cancelled = {}) {
    const ticket t = ticket_for(policy::every);
    const std::weak_ptr<state> target = state_;
    if (success)
      service.on_success = [t, target, success = std::move(success)](boost::any value) {
        deliver(t, target, success, std::move(value));
      };
    if (failure)
      service.on_failure = [t, target, failure = std::move(failure)](boost::any value) {
        deliver(t, target, failure, std::move(value));
      };
    if (cancelled)
      service.on_cancelled = [t, target, cancelled = std::move(cancelled)] {
        post_gui_task(new delivery(t, target, cancelled));
      };
  }
  // A write whose success is the core's signal: only its failure comes back.
  void watch_failure(TeCore::Svc::AsyncService& service, reply_reader failure) {
    watch(service, {}, std::move(failure));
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
