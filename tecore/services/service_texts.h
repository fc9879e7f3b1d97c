#pragma once
// Failure texts the services hand their callers, shared so that every
// operation reports a network failure or an unreadable reply in the same
// words.

namespace TeCore::Svc {

inline constexpr char16_t kNetworkError[] = u"网络错误";
inline constexpr char16_t kInvalidData[] = u"invalid data";

}  // namespace TeCore::Svc
