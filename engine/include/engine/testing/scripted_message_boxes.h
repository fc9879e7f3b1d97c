#pragma once

#include <deque>
#include <vector>

#include "engine/controls/message_box.h"

namespace engine::testing {

// The headless message-box host: answers from a script the test sets and
// records every request with the modal depth the loop had while it was up.
// Installed for its lifetime.
class ScriptedMessageBoxes : public controls::MessageBoxHost {
 public:
  explicit ScriptedMessageBoxes(const loop::MessageLoop& loop);
  ~ScriptedMessageBoxes() override;
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  // The next answers, in order; once they run out a question is answered
  // "no" and a notice "ok".
  void answer(controls::MessageAnswer next) { script_.push_back(next); }

  struct Asked {
    controls::MessageBoxRequest request;
    int modal_depth = 0;
  };
  const std::vector<Asked>& asked() const { return asked_; }

  controls::MessageAnswer ask(const controls::MessageBoxRequest& request) override;

 private:
  const loop::MessageLoop& loop_;
  controls::MessageBoxHost* previous_;
  std::deque<controls::MessageAnswer> script_;
  std::vector<Asked> asked_;
};

}  // namespace engine::testing
