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

// What else is known of a failure: the causes a user can act on. Kept apart
// from the code, whose values callers and stored files rely on.
enum EX_NET_CAUSE {
  NET_CAUSE_UNKNOWN = 0,             // nothing more than the code
  NET_CAUSE_CERT_UNTRUSTED = 1,      // the service's certificate does not chain to a trusted root
  NET_CAUSE_CERT_WRONG_HOST = 2,     // the certificate was made for another host
  NET_CAUSE_CERT_EXPIRED = 3,        // the certificate has expired or is not valid yet
  NET_CAUSE_PROXY_UNREACHABLE = 4,   // the configured proxy could not be reached
  NET_CAUSE_PROXY_REFUSED = 5,       // the proxy refused the credentials (HTTP 407)
  NET_CAUSE_CA_FILE_UNREADABLE = 6,  // the configured file of trusted roots is missing or cannot be read
  NET_CAUSE_CA_FILE_EMPTY = 7,       // the configured file of trusted roots holds no certificate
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
  network_exception(EX_NET_CODE code, EX_NET_CAUSE cause);
  network_exception(const network_exception& other);
  network_exception& operator=(const network_exception& other);
  ~network_exception() override;

  EX_NET_CAUSE cause() const;

 private:
  EX_NET_CAUSE m_cause = NET_CAUSE_UNKNOWN;
};
