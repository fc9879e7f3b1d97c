/*
 * Builds a web page's address from the path of a string-table entry and the configured host and
 * web port.
 */
#include "main/web_pages.h"

#include "base/string_table.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/utf.h"

namespace TeGui {
namespace {

// "http://host:port/path" -> "/path".
std::string path_of(const std::string& url) {
  std::size_t scheme = url.find("://");
  std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return path == std::string::npos ? "/" : url.substr(path);
}

}  // namespace

std::string web_page_url(int string_id) {
  const TeCore::service_settings settings = TeCore::current_service_settings();
  std::string path = path_of(TeCore::utf16_to_utf8(load_string(string_id)));
  return "http://" + settings.host + ":" + settings.web_port + path;
}

}  // namespace TeGui
