#pragma once

// The phone of the program's demo account: it reports battery and signal
// every minute and receives a message from a random contact every 30 to 90
// seconds, so that a signed-in client looks alive.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "devservice/model/model.h"
#include "devservice/session_road.h"

namespace kilvo::dev {

class DemoPhone {
 public:
  DemoPhone(SessionRoad& road, const model::Model& model, std::u16string account);
  ~DemoPhone();  // stops the phone's thread
  DemoPhone(const DemoPhone&) = delete;
  DemoPhone& operator=(const DemoPhone&) = delete;

 private:
  void run();
  // Waits until `deadline` or until the phone stops; false once stopped.
  bool sleep_until(std::chrono::steady_clock::time_point deadline);

  Phone& phone_;
  const model::Model& model_;
  std::u16string account_;
  std::mutex mutex_;
  std::condition_variable stop_changed_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kilvo::dev
