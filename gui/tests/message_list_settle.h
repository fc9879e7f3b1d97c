// Waits for the message list: its pages load on worker threads and reach
// the list (and hide the notifier's loading line) through GUI tasks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/gui_task_queue.h"
#include "messages/message_ctrl.h"
#include "testing/gui_bench.h"

namespace TeGui::testing {

// Pumps until no load is under way and no GUI task is left, twice in a row.
inline void settle_message_list(GuiBench& bench) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a loaded machine
  auto idle = [] {
    return TeGui::message_ctrl::requests_under_way() == 0 && TeGui::gui_task_queue::instance().empty();
  };
  while (std::chrono::steady_clock::now() < give_up) {
    bench.pump();
    if (idle()) {
      bench.pump();
      if (idle()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the list never settled";
}

}  // namespace TeGui::testing
