#pragma once
// The program's own window messages, all posted or sent between the GUI
// thread's windows (the wake-ups come from any thread).

#include "engine/loop/message_loop.h"

namespace TeGui {

constexpr unsigned WM_NULL = 0;  // wakes the loop; does nothing itself
constexpr unsigned WM_CONTACTS_MANAGER = engine::loop::kUserMessage + 1;
constexpr unsigned WM_OPEN_CONVERSATION = engine::loop::kUserMessage + 2;
constexpr unsigned WM_CONVERSATION_CLOSED = engine::loop::kUserMessage + 3;
constexpr unsigned WM_PROCESS_SIGNALS = engine::loop::kUserMessage + 4;
constexpr unsigned WM_COMPOSE = engine::loop::kUserMessage + 5;
constexpr unsigned WM_SET_COMPOSE_TEXT = engine::loop::kUserMessage + 6;
constexpr unsigned WM_SHOW_PHONE_SETTINGS = engine::loop::kUserMessage + 9;

}  // namespace TeGui
