#pragma once
// One HTTP download of an update package with libcurl's easy interface: the
// body goes to an open file while its MD5 digest is computed.

#include <string>

#include "tecore/services/update_service.h"

namespace TeCore::Svc {

struct transfer_result {
  bool completed = false;  // libcurl reported success (any HTTP status)
  bool cancelled = false;  // the thread was interrupted during the transfer
  std::string md5;         // the 16 raw digest bytes of what was written
  std::string error;       // libcurl's text when not completed
};

// Downloads `url` (http only, redirects included) into `fd` through the
// proxy of the settings, or through none at all when that is off (the
// environment's proxy variables are ignored). A boost::thread interruption of
// the calling thread stops the transfer at its next callback.
transfer_result run_update_transfer(const std::string& url, int fd, const download_limits& limits);

}  // namespace TeCore::Svc
