#pragma once
// The numbers of a list model's loads. Each load the model asks of its
// source takes the next number; an answer counts only while its load is
// still the newest, so that a slow answer of an earlier folder, search or
// page never shows in the one chosen since. The sources deliver every
// answer: which one is still wanted is the model's call, made here alone.
//
// The callbacks made here point into the model: its source must not call
// them once the model is gone (the request adapter of the program's sources
// sees to that, as the view lets the source go before the model).

#include <functional>
#include <utility>

namespace TeGui {

class load_numbers {
 public:
  // A new load; every one before it is stale from now on.
  unsigned next() { return ++newest_; }
  // Makes every load so far stale without starting one.
  void drop_all() { ++newest_; }
  unsigned newest() const { return newest_; }
  bool is_newest(unsigned load) const { return load == newest_; }

  // A callback for `load`'s answer: runs `apply` with it while `load` is the
  // newest, else does nothing. An answer may come before the call that
  // asked for it returns.
  template <class... Answer, class Apply>
  std::function<void(Answer...)> answer(unsigned load, Apply apply) const {
    return [this, load, apply = std::move(apply)](Answer... given) mutable {
      if (is_newest(load)) apply(std::forward<Answer>(given)...);
    };
  }

 private:
  unsigned newest_ = 0;
};

}  // namespace TeGui
