/*
 * Answers message boxes from a prepared queue and keeps each request together with the loop's
 * modal depth at that moment.
 */
#include "engine/testing/scripted_message_boxes.h"

namespace engine::testing {

// The earlier host is remembered before this one replaces it and is put back on destruction, so
// nested instances must end in reverse order.
ScriptedMessageBoxes::ScriptedMessageBoxes(const loop::MessageLoop& loop)
    : loop_(loop), previous_(controls::message_box_host()) {
  controls::set_message_box_host(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { controls::set_message_box_host(previous_); }

controls::MessageAnswer ScriptedMessageBoxes::ask(const controls::MessageBoxRequest& request) {
  asked_.push_back(Asked{request, loop_.modal_depth()});
  if (!script_.empty()) {
    auto next = script_.front();
    script_.pop_front();
    return next;
  }
  // With the queue used up, a yes/no question gets no and other boxes get ok.
  return request.buttons == controls::MessageButtons::yes_no ? controls::MessageAnswer::no
                                                             : controls::MessageAnswer::ok;
}

}  // namespace engine::testing
