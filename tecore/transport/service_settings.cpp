/*
 * Keeps one process-wide set of service settings, read from the environment on first use unless a
 * caller has installed one before. Readers get a copy made under the mutex, so a replacement
 * affects only later reads. The web page helpers build their address from such a copy.
 */
#include "tecore/transport/service_settings.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace TeCore {
namespace {

// An unset or empty variable leaves the default in value.
void read_text(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (text != nullptr && *text != '\0') value = text;
}

// A limit is a whole positive number of milliseconds; anything else keeps
// the default, so that a typo cannot make every request fail at once.
void read_millis(const char* name, std::chrono::milliseconds& value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return;
  const std::string_view view(text);
  long long millis = 0;
  // The whole text must be the number: "5000" passes, "5000ms" stops at the m and is refused, and
  // so is a number too large for long long. "0" and "-1" parse but fail the last test.
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), millis);
  if (error != std::errc() || end != view.data() + view.size() || millis <= 0) return;
  value = std::chrono::milliseconds(millis);
}

std::mutex settings_mutex;
std::optional<service_settings> settings_in_force;

}  // namespace

service_settings service_settings_from_environment() {
  service_settings settings;
  read_text("KILVO_SERVICE_HOST", settings.host);
  read_text("KILVO_ZRP_PORT", settings.zrp_port);
  read_text("KILVO_TLS_PORT", settings.tls_port);
  read_text("KILVO_QUERY_PORT", settings.query_port);
  read_text("KILVO_WEB_PORT", settings.web_port);
  read_text("KILVO_TLS_CA_FILE", settings.ca_file);
  read_millis("KILVO_CONNECT_TIMEOUT_MS", settings.connect_timeout);
  read_millis("KILVO_EXCHANGE_TIMEOUT_MS", settings.exchange_timeout);
  read_millis("KILVO_QUERY_TIMEOUT_MS", settings.query_timeout);
  return settings;
}

service_settings current_service_settings() {
  std::lock_guard lock(settings_mutex);
  // Filled under the lock, so simultaneous first callers read the environment once; variables
  // changed afterwards have no effect.
  if (!settings_in_force) settings_in_force = service_settings_from_environment();
  return *settings_in_force;
}

void set_service_settings(const service_settings& settings) {
  std::lock_guard lock(settings_mutex);
  settings_in_force = settings;
}

// The path is appended unchanged, so it must bring its own leading slash.
std::string web_page_url(std::string_view path) {
  const service_settings settings = current_service_settings();
  return "http://" + settings.host + ":" + settings.web_port + std::string(path);
}

request_endpoint web_page_endpoint(std::string_view path) {
  const service_settings settings = current_service_settings();
  return request_endpoint(settings.host, settings.web_port, std::string(path));
}

}  // namespace TeCore
