/*
 * Resolves a host on a detached thread, so that the caller can give up at its deadline while a
 * blocking lookup still runs. The two sides share a lookup_result: run_lookup fills it under its
 * mutex and signals, and resolve_within waits for that, then returns the endpoints or throws.
 * set_lookup_function swaps the lookup that later calls start with.
 */
#include "name_lookup.h"

#include <boost/system/errc.hpp>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "net_errors.h"
#include "tecore/transport/network_exception.h"

namespace TeCore::Transport {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

// What one lookup thread hands back; shared, so that whichever of the thread
// and its caller ends last frees it.
struct lookup_result {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::vector<tcp::endpoint> endpoints;
  error_code error;
};

std::vector<tcp::endpoint> system_lookup(const std::string& host, const std::string& port,
                                         error_code& error) {
  asio::io_context io;
  tcp::resolver resolver(io);
  std::vector<tcp::endpoint> endpoints;
  for (const auto& entry : resolver.resolve(host, port, error)) endpoints.push_back(entry.endpoint());
  return endpoints;
}

std::mutex g_lookup_mutex;
lookup_function g_lookup;  // empty: the system's

lookup_function current_lookup() {
  std::lock_guard lock(g_lookup_mutex);
  // Returns a copy, so the lookup itself runs without holding the mutex.
  return g_lookup ? g_lookup : lookup_function(system_lookup);
}

void run_lookup(const std::shared_ptr<lookup_result>& result, const lookup_function& lookup,
                const std::string& host, const std::string& port) {
  std::vector<tcp::endpoint> endpoints;
  error_code error;
  // An exception leaving a detached thread would end the process, so it becomes an I/O error for
  // the caller.
  try {
    endpoints = lookup(host, port, error);
  } catch (...) {
    error = boost::system::errc::make_error_code(boost::system::errc::io_error);
  }
  std::lock_guard lock(result->mutex);
  result->endpoints = std::move(endpoints);
  result->error = error;
  result->done = true;
  result->finished.notify_all();
}

}  // namespace

std::vector<tcp::endpoint> resolve_within(const std::string& host, const std::string& port,
                                          std::chrono::steady_clock::time_point deadline) {
  auto result = std::make_shared<lookup_result>();
  // Everything is captured by value because the thread may outlive this call and its arguments.
  std::thread([result, lookup = current_lookup(), host, port] {
    run_lookup(result, lookup, host, port);
  }).detach();
  std::unique_lock lock(result->mutex);
  // The predicate covers a result that arrived before the wait began, as well as spurious
  // wake-ups.
  if (!result->finished.wait_until(lock, deadline, [&] { return result->done; })) {
    throw network_exception(NET_ERROR_OTHER);
  }
  if (result->error) throw_network_error(result->error);
  return std::move(result->endpoints);
}

void set_lookup_function(lookup_function lookup) {
  std::lock_guard lock(g_lookup_mutex);
  g_lookup = std::move(lookup);
}

}  // namespace TeCore::Transport
