#pragma once
// The one channel by which the core tells the GUI that something changed.
// Raisers on any thread queue (action, payload) records; the GUI thread
// delivers them with processSignals() after the `ready` signal told it to.
// Lifecycle changes are delivered at once on the raising thread.

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <deque>

#include "tecore/model/group.h"
#include "tecore/session/actions.h"

namespace TeCore::Svc {

// One queued change: which signal delivers it, the change code and its payload.
struct signal {
  int kind = 0;
  ACTION action{};
  boost::any value;
};

signal make_signal(int kind, ACTION action, boost::any value);

class SignalManager {
 public:
  // Payload of LOGIN_FAILED.
  enum LOGIN_FAILURE_REASON {
    LOGIN_FAILED_OTHER = 0,     // no usable reply, an unknown code, or the secure connection failed
    LOGIN_BAD_CREDENTIALS = 1,  // the service rejected the account name or password
    LOGIN_NETWORK_ERROR = 2,    // every sign-in attempt failed on the network
  };
  // Payload of ZRP_ACKNOWLEDGED.
  enum ZRP_ACK_CODE {
    ZRP_ACK_OK = 0,      // the service acknowledged; the only value the core raises
    ZRP_ACK_FAILED = 1,  // understood by the contact editor; raised by nothing
  };

  // Slots are called in the order they were connected. Connecting and
  // disconnecting are safe while another thread fires; a slot disconnected
  // during a firing is not called after its disconnect returned.
  using signal_type = boost::signals2::signal<void(int, boost::any)>;
  using slot_type = boost::function<void(int, boost::any)>;

  signal_type contact_changed;
  signal_type thread_changed;
  signal_type message_changed;
  signal_type group_changed;
  signal_type session_changed;
  signal_type ready;
  signal_type lifecycle_changed;
  signal_type ack;

  SignalManager();
  ~SignalManager();
  SignalManager(const SignalManager&) = delete;
  SignalManager& operator=(const SignalManager&) = delete;

  // Queue a record of the raiser's kind, then fire `ready`.
  void signalContactChanged(ACTION action, boost::any value);
  void signalMessageThreadChanged(ACTION action, boost::any value);
  void signalMessageChanged(ACTION action, boost::any value);
  void signal_session_changed(ACTION action, boost::any value);
  void signal_zrp_ack(ACTION action, boost::any value);
  // Fires `lifecycle_changed` at once on the calling thread; queues nothing.
  void signal_lifecycle_changed(ACTION action, boost::any value);
  // Fires `group_changed` at once with (action, the group). Nothing raises it.
  void signalGroupChanged(int action, Mdl::Group group);
  // Fires `ready` with (0, int 0).
  void signal_ready();

  // Appends a copy of `record` to the queue, then fires `ready` with (0, int 0)
  // on the calling thread: one `ready` per record.
  void add_signal(signal& record);
  // Delivers every queued record, oldest first, on the calling thread (the
  // GUI thread). Records queued meanwhile, also by the slots themselves, are
  // delivered by the same call. The queue lock is never held while a slot runs.
  void processSignals();

 private:
  signal_type* signal_of_kind(int kind);
  bool take_front(signal& out);

  std::deque<signal> signal_queue;
  boost::mutex queue_mutex;  // guards signal_queue only
};

// Every signal of the core towards the GUI: the process's one signal manager,
// defined with the other process-wide objects (lifecycle/process_objects.cpp).
extern SignalManager _signal_mgr;

}  // namespace TeCore::Svc
