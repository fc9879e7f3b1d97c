#pragma once
// The proxy settings as the network code reads them for each connection.

#include <string>

// Texts are UTF-8 as stored; `password` is the clear text (only the file keeps
// it protected).
struct tvr_proxy {
  std::string host;
  std::string port;
  std::string user;
  std::string password;
  int valid = 0;  // 1 when the "Proxy" section has at least one key
  bool enable = false;
};
