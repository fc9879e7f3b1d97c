#pragma once
// Accepted sends to one recipient that wait for the phone's report: message
// identifier -> the recipient's number. Sending workers add entries, push
// dispatch threads take them out; every access holds pending_sends_mutex.

#include <boost/thread/mutex.hpp>
#include <chrono>
#include <map>
#include <string>

#include "tecore/util/clock.h"

namespace TeCore::Svc {

extern std::map<unsigned, std::u16string> pending_sends;
extern boost::mutex pending_sends_mutex;

// When each entry was added, on the core clock. An entry the phone never
// reports leaves after kPendingSendLifetime (as the contact writes waiting in
// _trans do), so that a long run does not collect them; the sign-out that
// ends the session drops them all.
inline constexpr std::chrono::minutes kPendingSendLifetime{10};
extern std::map<unsigned, Util::Clock::time_point> pending_send_times;

// Drops the expired entries. The caller holds pending_sends_mutex.
void drop_expired_pending_sends();
// Drops every entry: the session has ended.
void clear_pending_sends();

}  // namespace TeCore::Svc
