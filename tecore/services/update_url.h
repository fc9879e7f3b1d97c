#pragma once
// The address an update offer leads to: "http://" + host + ":" + port + path.

#include <string_view>

namespace TeCore::Svc {

// True for "http://" followed by a host that is_update_host accepts, an
// optional ":" and port number (1 to 65535), and then nothing or a path
// starting with "/". User information, other schemes and odd hosts fail.
bool is_update_url(std::string_view url);

}  // namespace TeCore::Svc
