#pragma once
// The desktop's keyring: the Secret Service on the session bus (GNOME
// Keyring, KWallet, KeePassXC), through libsecret. Items belong to one data
// folder (attribute "folder") and name what they hold (attribute "entry").
//
// Every call runs on a thread of its own and is given up after the timeout,
// so that a service that hangs never stalls the caller (the GUI thread at
// start-up) for longer; a call given up is cancelled and counts as failed.

#include <chrono>
#include <string>
#include <string_view>

namespace TeCore::Platform {

class SecretService {
 public:
  // `locked`: the item is there, in a locked collection; `failed`: no answer
  // (no service, an error, or the time limit).
  enum class Status { found, missing, locked, failed };
  struct Lookup {
    Status status = Status::failed;
    std::string value;
  };

  SecretService(std::string folder, std::chrono::milliseconds timeout);

  // True when a Secret Service runs on the session bus now. Never starts a
  // bus (no autolaunch) nor a service (no activation): without a running
  // service the caller keeps its own road.
  bool running() const;

  // Never asks the user to unlock a collection.
  Lookup lookup(std::string_view entry) const;
  // Stores or replaces the item in the default collection.
  bool store(std::string_view entry, std::string_view label, std::string_view value) const;
  // True when the item is gone afterwards (also when there was none).
  bool clear(std::string_view entry) const;

 private:
  std::string folder_;
  std::chrono::milliseconds timeout_;
};

}  // namespace TeCore::Platform
