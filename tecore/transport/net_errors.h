#pragma once
// Turning the errors met inside an exchange into network_exception.

#include <boost/system/error_code.hpp>

#include "tecore/transport/network_exception.h"

namespace TeCore::Transport {

// The code that a socket or resolver error is reported with.
EX_NET_CODE net_code_of(const boost::system::error_code& error);

// The service authenticates inside its own protocol and never answers with
// these; through a proxy they are the proxy refusing our credentials (407
// when they are missing, 401 from some proxies when they are wrong).
inline bool proxy_refused(int status) { return status == 401 || status == 407; }

// Throws network_exception for `error`.
[[noreturn]] void throw_network_error(const boost::system::error_code& error);

}  // namespace TeCore::Transport
