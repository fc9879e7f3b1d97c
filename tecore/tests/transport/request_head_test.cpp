/*
 * Pins down, byte for byte, the HTTP heads written for direct requests, proxied requests and
 * CONNECT tunnels, and the Host line of polls. The functions under test return strings, so no
 * connection is opened and the tests share no state. The request target is passed apart from the
 * endpoint: a bare path when the service is addressed directly, an absolute URL when a proxy has
 * to forward the request.
 */
#include "transport/request_head.h"

#include <gtest/gtest.h>

#include "push/poll_exchange.h"

namespace {

using namespace TeCore;

TEST(RequestHead, DirectWithBody) {
  // The body is binary, so its size is passed explicitly; those 3 bytes give the Content-Length
  // expected below. std::nullopt for the credentials leaves out the Proxy-Authorization line.
  const request_endpoint endpoint("svc.example", "8080", "/zrp/msg/", std::string("\x01\x02\x03", 3));
  EXPECT_EQ(Transport::request_head("/zrp/msg/", endpoint, std::nullopt),
            "POST /zrp/msg/ HTTP/1.1\r\n"
            "User-Agent: Zrp Client\r\n"
            "Host: svc.example\r\n"
            "Content-Length: 3\r\n"
            "Content-Type: application/octet-stream\r\n"
            "Accept: */*\r\n"
            "Accept-Encoding: gzip,deflate\r\n"
            "Enc: UTF-16LE\r\n"
            "Connection: close\r\n"
            "\r\n");
}

TEST(RequestHead, ProxyCredentialsEvenWhenEmpty) {
  const request_endpoint endpoint("svc.example", "81", "/loadThreads.php?ssid=1");
  proxy_record proxy;
  proxy.enabled = true;
  // Basic credentials join user and password with a colon before Base64, so even two blank fields
  // leave one byte to encode.
  EXPECT_EQ(Transport::proxy_credentials(proxy), "Og==");
  proxy.user = "user";
  proxy.password = "pa ss";
  EXPECT_EQ(Transport::proxy_credentials(proxy), "dXNlcjpwYSBzcw==");
  EXPECT_EQ(Transport::request_head("http://svc.example:81/loadThreads.php?ssid=1", endpoint, "Og=="),
            "POST http://svc.example:81/loadThreads.php?ssid=1 HTTP/1.1\r\n"
            "User-Agent: Zrp Client\r\n"
            "Host: svc.example\r\n"
            "Content-Length: 0\r\n"
            "Content-Type: application/octet-stream\r\n"
            "Accept: */*\r\n"
            "Accept-Encoding: gzip,deflate\r\n"
            "Enc: UTF-16LE\r\n"
            "Proxy-Authorization: Basic Og==\r\n"
            "Connection: close\r\n"
            "\r\n");
}

TEST(RequestHead, TunnelToAnIPv6AddressBracketsIt) {
  EXPECT_EQ(Transport::host_port("::1", "8443"), "[::1]:8443");
  EXPECT_EQ(Transport::host_port("127.0.0.1", "8443"), "127.0.0.1:8443");
  EXPECT_EQ(Transport::connect_head("::1", "8443", "Og=="),
            "CONNECT [::1]:8443 HTTP/1.1\r\n"
            "Host: [::1]:8443\r\n"
            "User-Agent: Zrp Client\r\n"
            "Proxy-Authorization: Basic Og==\r\n"
            "\r\n");
}

// Plain requests and polls name an IPv6 host in brackets, as a Host line must.
TEST(RequestHead, HostLineBracketsAnIPv6Address) {
  const std::pair<const char*, const char*> cases[] = {
      {"::1", "Host: [::1]\r\n"}, {"fe80::2", "Host: [fe80::2]\r\n"}, {"127.0.0.1", "Host: 127.0.0.1\r\n"}};
  for (const auto& [host, line] : cases) {
    const request_endpoint endpoint(host, "8080", "/zrp/msg/");
    // The searched text runs to the line end, so a port written after the host would fail the
    // match.
    EXPECT_NE(Transport::request_head("/zrp/msg/", endpoint, std::nullopt).find(line), std::string::npos)
        << host;
    EXPECT_NE(Transport::poll_request_head(host, "8080", 0, proxy_record()).find(line), std::string::npos)
        << host;
  }
}

TEST(RequestHead, Tunnel) {
  // Unlike the Host line of request_head, the one for a tunnel repeats the port.
  EXPECT_EQ(Transport::connect_head("svc.example", "8443", "Og=="),
            "CONNECT svc.example:8443 HTTP/1.1\r\n"
            "Host: svc.example:8443\r\n"
            "User-Agent: Zrp Client\r\n"
            "Proxy-Authorization: Basic Og==\r\n"
            "\r\n");
}

}  // namespace
