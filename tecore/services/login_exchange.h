#pragma once
// The requests of LoginService as single exchanges with the service.

#include <boost/asio/ssl/context.hpp>
#include <boost/shared_ptr.hpp>

#include "tecore/zrp/msg.h"

namespace TeCore::Svc {

// POSTs the frame of `request` to the service's ZRP port and returns the
// message of the reply (empty when it holds none). Throws network_exception.
boost::shared_ptr<Zrp::ZRPMsg> exchange_plain(const Zrp::ZRPMsg& request);

// The same over TLS to the service's sign-in port.
boost::shared_ptr<Zrp::ZRPMsg> exchange_tls(boost::asio::ssl::context& tls, const Zrp::ZRPMsg& request);

}  // namespace TeCore::Svc
