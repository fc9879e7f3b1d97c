#include "main/web_pages.h"

#include <cstdlib>
#include <string_view>

#include "app/string_table.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/utf.h"

namespace TeGui {
namespace {

std::string web_port() {
  const char* value = std::getenv("KILVO_WEB_PORT");
  std::string_view port = value ? value : "";
  bool valid = !port.empty() && port.size() <= 5 &&
               port.find_first_not_of("0123456789") == std::string_view::npos && std::atoi(value) > 0 &&
               std::atoi(value) < 65536;
  return valid ? std::string(port) : "8000";
}

// "http://host:port/path" -> "/path".
std::string path_of(const std::string& url) {
  std::size_t scheme = url.find("://");
  std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return path == std::string::npos ? "/" : url.substr(path);
}

}  // namespace

std::string web_page_url(int string_id) {
  std::string path = path_of(TeCore::utf16_to_utf8(load_string(string_id)));
  return "http://" + TeCore::current_service_settings().host + ":" + web_port() + path;
}

}  // namespace TeGui
