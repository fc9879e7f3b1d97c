#pragma once
// Cmd of the pushes, as the client reads them. The phone pushes them; a few
// also answer the client's own contact writes.

#include <cstdint>

namespace kilvo::dev {

inline constexpr std::uint16_t kPhoneStatus = 3;
inline constexpr std::uint16_t kMmsNotice = 4;
inline constexpr std::uint16_t kSmsReceived = 6;
inline constexpr std::uint16_t kActivated = 14;
inline constexpr std::uint16_t kContactAdded = 19;
inline constexpr std::uint16_t kContactUpdated = 20;
inline constexpr std::uint16_t kContactsDeleted = 21;
inline constexpr std::uint16_t kContactSync = 28;
inline constexpr std::uint16_t kMessageSync = 29;
inline constexpr std::uint16_t kReturned = 36;
inline constexpr std::uint16_t kContactsReset = 39;
inline constexpr std::uint16_t kContactsMerged = 40;
inline constexpr std::uint16_t kAck = 50;
inline constexpr std::uint16_t kBindStatus = 51;
inline constexpr std::uint16_t kSmsSent = 52;
inline constexpr std::uint16_t kSignedInElsewhere = 4104;
inline constexpr std::uint16_t kSessionClosed = 4353;

}  // namespace kilvo::dev
