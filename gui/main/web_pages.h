#pragma once
// The service's web pages (registration, password reset) on the web port:
// the path of the string-table address, on the host of KILVO_SERVICE_HOST
// and the port of KILVO_WEB_PORT (the service settings).

#include <string>

namespace TeGui {

std::string web_page_url(int string_id);

}  // namespace TeGui
