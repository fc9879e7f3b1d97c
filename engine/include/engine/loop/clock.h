#pragma once

#include <chrono>

namespace engine::loop {

using Millis = std::chrono::milliseconds;

// Where the loop's timers read the time; tests drive a virtual one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
  virtual bool is_virtual() const = 0;
};

class SteadyClock : public Clock {
 public:
  Millis now() const override;
  bool is_virtual() const override { return false; }
};

// Time that moves only when told to.
class VirtualClock : public Clock {
 public:
  Millis now() const override { return now_; }
  bool is_virtual() const override { return true; }
  void set(Millis now) { now_ = now; }

 private:
  Millis now_{0};
};

}  // namespace engine::loop
