#include "services/update_transfer.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <boost/thread/thread.hpp>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "tecore/transport/transport_hooks.h"

namespace TeCore::Svc {
namespace {

using EasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using DigestPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// What the write callback works on; one per download.
struct transfer_sink {
  int fd = -1;
  EVP_MD_CTX* md5 = nullptr;
  std::uint64_t written = 0;
  std::uint64_t max_bytes = 0;
};

bool transfer_interrupted() { return boost::this_thread::interruption_requested(); }

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Returning anything but the chunk's size stops the transfer as failed.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<transfer_sink*>(user);
  const std::size_t bytes = size * count;
  if (transfer_interrupted() || bytes == 0) return 0;
  // A body without an announced length is counted as it comes.
  if (bytes > sink.max_bytes - sink.written) return 0;
  sink.written += bytes;
  if (EVP_DigestUpdate(sink.md5, data, bytes) != 1) return 0;
  return write_all(sink.fd, data, bytes) ? bytes : 0;
}

// Called at least once a second even while nothing arrives, so that cancel()
// also ends a stalled transfer.
int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return transfer_interrupted() ? 1 : 0;
}

void set_proxy(CURL* easy) {
  const proxy_record proxy = current_proxy();
  // An empty proxy (and an empty exclusion list) keeps libcurl from taking
  // one from http_proxy or no_proxy: the settings alone decide.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  if (!proxy.enabled) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    return;
  }
  const std::string address = proxy.host + ":" + proxy.port;
  curl_easy_setopt(easy, CURLOPT_PROXY, address.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  if (proxy.user.empty()) return;
  curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  // Separate options, so that a ":" in the user name cannot move the split.
  curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
}

void set_limits(CURL* easy, const download_limits& limits) {
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count()));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_time.count()));
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

void set_request(CURL* easy, const std::string& url, transfer_sink& sink) {
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HEADER, 0L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  // Timeouts must not raise SIGALRM in a multi-threaded program.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

std::string finish_digest(EVP_MD_CTX* md5) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(md5, digest, &length) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

transfer_result run_update_transfer(const std::string& url, int fd, const download_limits& limits) {
  transfer_result result;
  const EasyPtr easy(curl_easy_init(), &curl_easy_cleanup);
  const DigestPtr md5(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!easy || !md5 || EVP_DigestInit_ex(md5.get(), EVP_md5(), nullptr) != 1) {
    result.error = "cannot set up the download";
    return result;
  }
  transfer_sink sink{fd, md5.get(), 0, limits.max_bytes};
  set_proxy(easy.get());
  set_request(easy.get(), url, sink);
  set_limits(easy.get(), limits);
  const CURLcode code = curl_easy_perform(easy.get());
  result.cancelled = transfer_interrupted();
  result.completed = code == CURLE_OK;
  if (!result.completed) result.error = curl_easy_strerror(code);
  result.md5 = finish_digest(md5.get());
  return result;
}

}  // namespace TeCore::Svc
