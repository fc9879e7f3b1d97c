#pragma once
// The change codes the core announces to the GUI, with the signal each one
// reaches, how it is delivered and the exact payload type it carries.
// Receivers take a payload out with boost::any_cast by that exact type, so
// the table below is part of the interface: one list, used to generate the
// enumeration, the run-time table and the payload traits
// (tecore/session/action_payloads.h).

#include <array>
#include <cstddef>
#include <string_view>

namespace TeCore::Svc {

// Which signal a queued record reaches. Other kinds reach none and are dropped.
enum SIGNAL_KIND {
  KIND_CONTACT = 0,    // contact_changed
  KIND_MESSAGE = 1,    // message_changed
  KIND_SESSION = 3,    // session_changed
  KIND_THREAD = 6,     // thread_changed
  KIND_LIFECYCLE = 8,  // lifecycle_changed (raised directly; a queued record of this kind still arrives)
  KIND_ACK = 9,        // ack
};

// How a change reaches its slots: queued for processSignals on the GUI
// thread, or at once on the raising thread.
enum class Delivery { queued, direct };

// X(value, name, kind, delivery, payload type). The payload types are named
// as the generated traits see them, inside namespace TeCore::Svc.
// clang-format off
#define TECORE_ACTION_TABLE(X)                                                              \
  X(1,  CONTACT_ADDED,       KIND_CONTACT,   queued, Mdl::Contact)                          \
  X(2,  CONTACT_DELETED,     KIND_CONTACT,   queued, int)                                   \
  X(3,  CONTACT_UPDATED,     KIND_CONTACT,   queued, Mdl::Contact)                          \
  X(4,  CONTACT_SYNC_STATUS, KIND_CONTACT,   queued, Zrp::ZRPContactSyncStatus)             \
  X(6,  CONTACTS_REMOVED,    KIND_CONTACT,   queued, std::vector<unsigned>)                 \
  X(7,  CONTACTS_RESET,      KIND_CONTACT,   queued, int)                                   \
  X(8,  CONTACTS_MERGED,     KIND_CONTACT,   queued, Zrp::ZRPContactMerged)                 \
  X(11, THREADS_DELETED,     KIND_THREAD,    queued, std::vector<int>)                      \
  X(20, MESSAGE_NEW,         KIND_MESSAGE,   queued, Mdl::Message)                          \
  X(21, MESSAGES_REMOVED,    KIND_MESSAGE,   queued, std::vector<int>)                      \
  X(23, MESSAGE_STATUS,      KIND_MESSAGE,   queued, Mdl::Message)                          \
  X(24, MESSAGE_SYNC_STATUS, KIND_MESSAGE,   queued, Zrp::ZRPMsgSyncStatus)                 \
  X(25, MESSAGE_LOAD_PROMPT, KIND_MESSAGE,   queued, unsigned)                              \
  X(26, MESSAGE_NOTICE,      KIND_MESSAGE,   queued, int)                                   \
  X(33, LOGIN_FAILED,        KIND_SESSION,   queued, SignalManager::LOGIN_FAILURE_REASON)   \
  X(34, LOGIN_STATE_CHANGED, KIND_SESSION,   queued, session_manager::LOGIN_STATE)          \
  X(35, BIND_CHANGED,        KIND_SESSION,   queued, session_manager::BIND_STATE)           \
  X(36, MOBILE_BIND_CHANGED, KIND_SESSION,   queued, session_manager::BIND_STATE)           \
  X(37, NETWORK_CHANGED,     KIND_SESSION,   queued, session_manager::NETWORK_STATE)        \
  X(38, MOBILE_ACTIVATION,   KIND_SESSION,   queued, std::u16string)                        \
  X(39, CONNECTION_LOST,     KIND_SESSION,   queued, int)                                   \
  X(40, MOBILE_STATUS,       KIND_SESSION,   queued, Mdl::mobile_status)                    \
  X(41, SESSION_ABORTED,     KIND_SESSION,   queued, int)                                   \
  X(42, SESSION_CLOSED,      KIND_SESSION,   queued, int)                                   \
  X(43, UPGRADE_AVAILABLE,   KIND_SESSION,   queued, Zrp::ZRPUpradeInfo)                    \
  X(82, APP_EXITING,         KIND_LIFECYCLE, direct, int)                                   \
  X(83, UPDATE_INSTALLING,   KIND_LIFECYCLE, direct, int)                                   \
  X(84, ZRP_ACKNOWLEDGED,    KIND_ACK,       queued, SignalManager::ZRP_ACK_CODE)
// clang-format on

// One numbered space; values not listed are not used. 30, 31 and 32 are
// handled by the grouped contact list but raised by nothing.
enum ACTION {
#define TECORE_ACTION_ENUM(value, name, kind, delivery, payload) name = value,
  TECORE_ACTION_TABLE(TECORE_ACTION_ENUM)
#undef TECORE_ACTION_ENUM
};

struct ActionInfo {
  ACTION action;
  std::string_view name;
  SIGNAL_KIND kind;
  Delivery delivery;
};

inline constexpr std::array action_table = {
#define TECORE_ACTION_INFO(value, name, kind, delivery, payload) \
  ActionInfo{name, #name, kind, Delivery::delivery},
    TECORE_ACTION_TABLE(TECORE_ACTION_INFO)
#undef TECORE_ACTION_INFO
};

// The row of `action`, or nullptr for a value that is not in the table.
constexpr const ActionInfo* find_action(int action) {
  for (const ActionInfo& info : action_table) {
    if (info.action == action) return &info;
  }
  return nullptr;
}

}  // namespace TeCore::Svc
