#include "services/query_page.h"

#include <sstream>

#include "tecore/transport/http_client.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/percent_encode.h"
#include "tecore/zrp/pack.h"

namespace TeCore::Svc {

std::string query_path(std::string_view path,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  std::string target(path);
  char separator = '?';
  for (const auto& [key, value] : values) {
    target.push_back(separator);
    target += key;
    target.push_back('=');
    target += percent_encode(std::string_view(value));
    separator = '&';
  }
  return target;
}

std::u16string fetch_query_page(const std::string& path_and_query) {
  const service_settings settings = current_service_settings();
  reply_holder reply;
  post_query_request(request_endpoint(settings.host, settings.query_port, path_and_query), reply);
  std::istringstream body(reply.body);
  return pack::read_fixed_string(reply.body.size(), body);
}

}  // namespace TeCore::Svc
