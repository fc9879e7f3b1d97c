#include "services/query_page.h"

#include "tecore/transport/http_client.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/percent_encode.h"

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

std::u16string utf16le_text(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

std::u16string fetch_query_page(const std::string& path_and_query) {
  const service_settings settings = current_service_settings();
  reply_holder reply;
  post_query_request(request_endpoint(settings.host, settings.query_port, path_and_query), reply);
  return utf16le_text(reply.body);
}

std::u16string fetch_query_page(const std::string& path_and_query, std::string body) {
  const service_settings settings = current_service_settings();
  reply_holder reply;
  post_query_request(request_endpoint(settings.host, settings.query_port, path_and_query, std::move(body)),
                     reply);
  return utf16le_text(reply.body);
}

}  // namespace TeCore::Svc
