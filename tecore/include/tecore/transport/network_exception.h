#pragma once
// The transport's failures. Every error met while resolving, connecting,
// handshaking, writing or reading a request leaves the transport as a
// network_exception; callers report it in their own words.

#include <exception>

// Why a request failed.
enum EX_NET_CODE {
  NET_ERROR_OTHER = 0,         // any other socket, name-resolution, TLS or time-limit failure
  NET_ACCESS_DENIED = 1,       // the system refused the socket operation (EACCES, EPERM)
  NET_DOWN = 2,                // the network is down (ENETDOWN)
  NET_CONNECTION_REFUSED = 3,  // every address of the host refused the connection
  NET_BAD_ENCODING = 4,        // a compressed reply body cannot be decompressed
};

// Base of the exported failures: an unsigned code. Its description text is
// std::exception's own.
class system_exception : public std::exception {
 public:
  explicit system_exception(unsigned code);
  system_exception(const system_exception& other);
  system_exception& operator=(const system_exception& other);
  ~system_exception() override;

  const unsigned& code() const;

 private:
  unsigned m_code;
};

class network_exception : public system_exception {
 public:
  explicit network_exception(EX_NET_CODE code);
  network_exception(const network_exception& other);
  network_exception& operator=(const network_exception& other);
  ~network_exception() override;
};
