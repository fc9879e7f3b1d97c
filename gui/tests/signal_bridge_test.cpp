// The signal bridge: every queued core signal posts one WM_PROCESS_SIGNALS to
// the frame, the first delivers everything queued so far on the GUI thread,
// and a modal window holds delivery until it closes.
#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <thread>
#include <vector>

#include "base/core_links.h"
#include "base/window_messages.h"
#include "tecore/session/session_manager.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

using TeCore::Svc::ACTION;

// Each test raises core signals from a worker thread and then pumps the GUI loop by hand, so it
// can check what has been delivered before, during and after the pump. SetUp loads the sign-in
// page and connects one slot, which records the delivered actions and clears a flag for good if a
// call runs on another thread.
class SignalBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench_.load_page(PAGE_SIGN_IN));
    slot_ = bench_.signals().message_changed.connect([this](int action, boost::any) {
      delivered_.push_back(action);
      delivered_on_gui_thread_ = delivered_on_gui_thread_ && std::this_thread::get_id() == gui_thread_;
    });
  }
  // The join means every signal is already raised when this returns, so a check made before the
  // pump can't race with the worker.
  void raise_from_worker(int count) {
    boost::thread([this, count] {
      for (int i = 0; i < count; ++i)
        bench_.signals().signalMessageChanged(TeCore::Svc::MESSAGE_NOTICE, boost::any(i));
    }).join();
  }

  testing::GuiBench bench_;
  std::vector<int> delivered_;
  std::thread::id gui_thread_ = std::this_thread::get_id();
  bool delivered_on_gui_thread_ = true;
  // Declared last, so it is destroyed first: the slot is disconnected while the vector and the
  // bench it uses still exist.
  boost::signals2::scoped_connection slot_;
};

TEST_F(SignalBridge, ABurstOfTenPostsTenWakesAndTheFirstDeliversAll) {
  const int wakes_before = bench_.frame_messages(WM_PROCESS_SIGNALS);  // the one at attachment
  raise_from_worker(10);
  EXPECT_TRUE(delivered_.empty()) << "nothing is delivered on the raising thread";
  std::vector<std::size_t> delivered_before_wake;
  bench_.on_frame_message = [&](const engine::loop::Message& m) {
    if (m.message == WM_PROCESS_SIGNALS) delivered_before_wake.push_back(delivered_.size());
  };
  bench_.pump();
  EXPECT_EQ(bench_.frame_messages(WM_PROCESS_SIGNALS) - wakes_before, 10);
  // The hook sees a wake before its delivery runs. The first wake finds 0 delivered and empties
  // the queue; the other nine find 10 and have nothing left to add.
  EXPECT_EQ(delivered_before_wake, (std::vector<std::size_t>{0, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(delivered_.size(), 10u);
  EXPECT_TRUE(delivered_on_gui_thread_);
}

TEST_F(SignalBridge, ASignalQueuedBeforeTheFrameExistedGoesWhenItIsAttached) {
  bench_.dispatch().shutdown();  // as before the frame is created
  raise_from_worker(1);
  // With no frame attached the pump has nowhere to deliver, so the signal has to stay queued.
  bench_.pump();
  EXPECT_TRUE(delivered_.empty());
  bench_.dispatch().attach_frame(bench_.frame());
  bench_.pump();
  EXPECT_EQ(delivered_.size(), 1u);  // without waiting for another signal
}

TEST_F(SignalBridge, AModalBoxDefersSignalsUntilItCloses) {
  bench_.open_modal_box();
  raise_from_worker(2);
  bench_.pump();
  EXPECT_TRUE(delivered_.empty());
  bench_.close_modal_box();
  // No pump comes between the close and this check: closing the box must itself deliver the two
  // held signals.
  EXPECT_EQ(delivered_.size(), 2u);
}

TEST_F(SignalBridge, ASignInThroughTheCoreLinksReachesASessionSlot) {
  std::vector<int> states;
  boost::signals2::scoped_connection session =
      core().signals->session_changed.connect([&](int action, boost::any value) {
        // The action is tested before the cast, because any_cast throws when the value holds
        // another type.
        if (action == TeCore::Svc::LOGIN_STATE_CHANGED)
          states.push_back(boost::any_cast<TeCore::Svc::session_manager::LOGIN_STATE>(value));
      });
  auto service = core().make_login_service();
  TeCore::Mdl::User user;
  boost::static_pointer_cast<TeCore::Svc::MockLoginService>(service)->loginAsync(user);
  // Waits until the worker has finished, so the empty list below shows that delivery waits for the
  // pump, not that the sign-in was still running.
  bench_.login_services().back()->join_worker();
  EXPECT_TRUE(states.empty());
  bench_.pump();
  EXPECT_EQ(states, std::vector<int>{TeCore::Svc::session_manager::LOGGED_IN});
}

}  // namespace
}  // namespace TeGui
