#pragma once

// A session bus of one test: its own dbus-daemon on a socket in a private
// folder, stopped with the object. Connections to it are the test's own, so
// nothing else in the process meets it.

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace TeGui::testing {

class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tegui-bus-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const std::string socket = (root_ / "bus").string();
    address_ = "unix:path=" + socket;
    daemon_ = ::fork();
    if (daemon_ == 0) {
      const std::string listen = "--address=" + address_;
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(), nullptr);
      ::_exit(127);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PrivateSessionBus() {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // A new connection the caller owns; null when the bus did not start.
  GDBusConnection* connect() const {
    return g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }

 private:
  std::filesystem::path root_;
  std::string address_;
  pid_t daemon_ = -1;
};

}  // namespace TeGui::testing
