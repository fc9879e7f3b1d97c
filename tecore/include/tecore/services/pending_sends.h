#pragma once
// Accepted sends to one recipient that wait for the phone's report: message
// identifier -> the recipient's number. Sending workers add entries, push
// dispatch threads take them out; every access holds pending_sends_mutex.

#include <boost/thread/mutex.hpp>
#include <map>
#include <string>

namespace TeCore::Svc {

extern std::map<unsigned, std::u16string> pending_sends;
extern boost::mutex pending_sends_mutex;

}  // namespace TeCore::Svc
