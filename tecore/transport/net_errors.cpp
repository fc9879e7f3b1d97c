#include "net_errors.h"

#include <cerrno>

namespace TeCore::Transport {

EX_NET_CODE net_code_of(const boost::system::error_code& error) {
  // Only operating-system errors carry the three special codes; resolver,
  // TLS and stream errors are all "other".
  if (error.category() != boost::system::system_category()) return NET_ERROR_OTHER;
  switch (error.value()) {
    case EACCES:
    case EPERM:
      return NET_ACCESS_DENIED;
    case ENETDOWN:
      return NET_DOWN;
    case ECONNREFUSED:
      return NET_CONNECTION_REFUSED;
    default:
      return NET_ERROR_OTHER;
  }
}

void throw_network_error(const boost::system::error_code& error) {
  throw network_exception(net_code_of(error));
}

}  // namespace TeCore::Transport
