/*
 * Hands out one process-wide io_context, built on the first call.
 */
#include "tecore/transport/io_service.h"

namespace TeCore {

boost::asio::io_context& io_service_instance() {
  static boost::asio::io_context service;
  return service;
}

}  // namespace TeCore
