/*
 * Pins down the two text checks on update addresses, one for a bare host and one for a full URL.
 * Both are tried with lists of accepted and refused spellings, and the failing spelling is
 * printed.
 */
#include "services/update_url.h"

#include <gtest/gtest.h>

#include "tecore/services/update_service.h"

namespace TeCoreTest {
namespace {

using TeCore::Svc::is_update_host;
using TeCore::Svc::is_update_url;

TEST(UpdateHost, HostNamesAndAddressesOnly) {
  for (const char* host :
       {"updates.example.com", "localhost", "a-b.c", "127.0.0.1", "[::1]", "[2001:db8::7]", "x"})
    EXPECT_TRUE(is_update_host(host)) << host;
  // An IPv6 address is accepted only in brackets, and a port is not part of a host. The bytes c3
  // a9 are a UTF-8 letter, so names outside ASCII are refused too.
  for (const char* host : {"", "user@host", "host/path", "ho st", "-host", "host-", "a..b", ".", "[::1",
                           "::1", "[nonsense]", "host:80", "h\xc3\xa9", "a%2fb"})
    EXPECT_FALSE(is_update_host(host)) << host;
  // A DNS label may have 63 characters; one more is refused although the whole name is still
  // short.
  EXPECT_TRUE(is_update_host(std::string(63, 'a') + ".com"));
  EXPECT_FALSE(is_update_host(std::string(64, 'a') + ".com"));
}

TEST(UpdateUrl, HttpToAHostWithAnOptionalPortAndPath) {
  for (const char* url : {"http://127.0.0.1:8080/update/pkg", "http://updates.example.com/x",
                          "http://[::1]:81/a?b=c", "http://host:65535", "http://host"})
    EXPECT_TRUE(is_update_url(url)) << url;
  // Ports 0 and 65536 sit just outside the valid range, whose top, 65535, is accepted above. A
  // query is fine after a path but not straight after the host, and the scheme must be lower case.
  for (const char* url :
       {"https://host/x", "ftp://host/x", "file:///etc/passwd", "http://", "http://:80/x", "http://host:0/x",
        "http://host:65536/x", "http://host:80a/x", "http://u:p@host/x", "http://host?x", "http://host#x",
        "http://host/a b", "http://host/a\nb", "HTTP://host/"})
    EXPECT_FALSE(is_update_url(url)) << url;
}

}  // namespace
}  // namespace TeCoreTest
