/*
 * Fetches a page with one libcurl handle per call, blocking until the transfer ends. http_get sets
 * the limits and callbacks, applies the proxy and performs the request; libcurl then calls
 * append_body as data arrives and check_cancel as it reports progress. Either callback can end the
 * transfer, which leaves the status at 0.
 */
#include "views/url_fetch.h"

#include <curl/curl.h>

#include "base/core_links.h"

namespace TeGui {
namespace {

constexpr long kTimeoutSeconds = 30;
constexpr std::size_t kMaxPageBytes = 8 * 1024 * 1024;

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  std::size_t bytes = size * count;
  // libcurl fails the transfer when the returned count differs from the one it passed. With
  // 8,388,000 bytes held, 1,000 more would pass the limit of 8,388,608, so none of them is added.
  if (body->size() + bytes > kMaxPageBytes) return 0;  // ends the transfer
  body->append(data, bytes);
  return bytes;
}

void use_stored_proxy(CURL* curl) {
  // The links are set before any window can fetch and stay as they are.
  tvr_proxy proxy = core().settings ? core().settings->getProxy() : tvr_proxy{};
  if (!proxy.enable || proxy.host.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // not the environment's either
    return;
  }
  // Host "box" without a port gives "box:80". libcurl copies the string, so this local may go.
  std::string address = proxy.host + ":" + (proxy.port.empty() ? "80" : proxy.port);
  curl_easy_setopt(curl, CURLOPT_PROXY, address.c_str());
  if (!proxy.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
  }
}

int check_cancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

fetch_result http_get(const std::string& url, const std::atomic<bool>& cancelled) {
  fetch_result result;
  CURL* curl = curl_easy_init();
  if (!curl) return result;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  // Called only while CURLOPT_NOPROGRESS is 0.
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancel);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));
  use_stored_proxy(curl);
  // After a failure body may still hold a partial page, so callers must check ok() first.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace TeGui
