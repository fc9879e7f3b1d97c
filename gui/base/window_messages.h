#pragma once
// The program's own window messages, all posted or sent between the GUI
// thread's windows (the wake-ups come from any thread).

#include "engine/loop/message_loop.h"

namespace TeGui {

constexpr unsigned WM_NULL = 0;  // wakes the loop; does nothing itself
constexpr unsigned WM_CLOSE = engine::loop::kCloseMessage;
constexpr unsigned WM_COMMAND = 0x0111;  // wparam: the command id
constexpr unsigned WM_CONTACTS_MANAGER = engine::loop::kUserMessage + 1;
constexpr unsigned WM_OPEN_CONVERSATION = engine::loop::kUserMessage + 2;
constexpr unsigned WM_CONVERSATION_CLOSED = engine::loop::kUserMessage + 3;
constexpr unsigned WM_PROCESS_SIGNALS = engine::loop::kUserMessage + 4;
constexpr unsigned WM_COMPOSE = engine::loop::kUserMessage + 5;
constexpr unsigned WM_SET_COMPOSE_TEXT = engine::loop::kUserMessage + 6;
constexpr unsigned WM_SHOW_PHONE_SETTINGS = engine::loop::kUserMessage + 9;
// To the frame: run the exit sequence (asked for on another thread).
constexpr unsigned WM_EXIT_REQUEST = engine::loop::kUserMessage + 20;
// To the frame: another start of the program asks it to show itself.
constexpr unsigned WM_SHOW_FRAME = engine::loop::kUserMessage + 21;
// To the frame: a notification area began (wparam 1) or stopped (0) showing the tray icon.
constexpr unsigned WM_TRAY_SHOWN = engine::loop::kUserMessage + 22;

// Frame commands; the tray menu uses the same ids.
enum frame_command : unsigned {
  ID_OPEN_MAIN = 57601,
  ID_HIDE_MAIN = 57602,
  ID_SIGN_OUT = 40001,
  ID_ABOUT = 57664,
  ID_EXIT = 57665,
};

}  // namespace TeGui
