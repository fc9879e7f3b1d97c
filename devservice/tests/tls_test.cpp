/*
 * Runs the service with different TLS identities and connects with a client that trusts only the
 * test CA. The handshake cases check who gets through, the next tests check that scripting,
 * recording and early closes work under TLS, and the last one checks that a bad identity stops
 * construction. The certificates come from one shared PKI, while each test or case has its own
 * Service.
 */
#include <gtest/gtest.h>

#include "devservice/service.h"
#include "devservice/testing/test_pki.h"
#include "raw_http.h"
#include "tls_client.h"

namespace kilvo::dev {
namespace {

using testing::TestPki;

// The PKI is made once for the whole program: key generation is the slow part.
const TestPki& pki() {
  // Built on the first call and kept until the program ends, so references to it stay valid across
  // tests.
  static const TestPki made;
  return made;
}

struct HandshakeCase {
  const char* name;
  // A pointer to the member function that picks the identity, which lets the table name it without
  // building the PKI.
  const TlsIdentity& (TestPki::*identity)() const;
  const char* host;
  bool verifies;
};

TEST(DevServiceTls, HandshakeVerifiesOnlyTheTestCaServerCertificateForItsHost) {
  const HandshakeCase cases[] = {
      {"server by name", &TestPki::server, "localhost", true},
      {"server by address", &TestPki::server, "127.0.0.1", true},
      {"server for another name", &TestPki::server, "other.test", false},
      {"wrong host", &TestPki::wrong_host, "localhost", false},
      {"untrusted self-signed", &TestPki::untrusted, "localhost", false},
  };
  for (const HandshakeCase& each : cases) {
    SCOPED_TRACE(each.name);
    ServiceOptions options;
    options.tls = (pki().*each.identity)();
    Service service(options);
    service.set_default_reply(Reply::octets("over tls"));
    const auto result = test::tls_exchange(service.tls_port(), pki().ca_file(), each.host,
                                           test::post_request("/zrp/msg/", std::string("\x07\x00", 2)));
    EXPECT_EQ(result.handshake_ok, each.verifies) << result.error;
    // A client that rejects the certificate never sends its request, so nothing may be recorded in
    // those cases.
    EXPECT_EQ(service.request_count(), each.verifies ? 1u : 0u);
    if (each.verifies) {
      EXPECT_EQ(test::split_reply(result.bytes).body, "over tls");
    }
  }
}

TEST(DevServiceTls, TlsRequestsAreScriptedAndRecordedLikePlainOnes) {
  ServiceOptions options;
  options.tls = pki().server();
  Service service(options);
  Reply reply = Reply::octets("signed in");
  reply.framing = Framing::chunked;
  reply.coding = Coding::gzip;
  service.set_command_reply(7, reply);
  // The body is just the two command bytes, low byte first, and four more, without the rest of a
  // frame. The length of 6 keeps the zero byte.
  const auto result = test::tls_exchange(service.tls_port(), pki().ca_file(), "localhost",
                                         test::post_request("/zrp/msg/", std::string("\x07\x00rest", 6)));
  ASSERT_TRUE(result.handshake_ok) << result.error;
  EXPECT_EQ(result.error, "");
  // Compression was applied before chunking, so the chunks are removed first.
  EXPECT_EQ(test::inflate_any(test::dechunk(test::split_reply(result.bytes).body)), "signed in");
  ASSERT_EQ(service.request_count(), 1u);
  const RecordedRequest request = service.requests()[0];
  EXPECT_EQ(request.listener, Listener::tls);
  EXPECT_EQ(request.port, service.tls_port());
  EXPECT_EQ(request.command, 7);
  EXPECT_EQ(request.body, std::string("\x07\x00rest", 6));
}

TEST(DevServiceTls, CloseMidReplyOverTlsTruncatesTheStream) {
  ServiceOptions options;
  options.tls = pki().server();
  Service service(options);
  Reply reply = Reply::octets(std::string(400, 'y'));
  reply.delivery = Delivery::close_mid_reply;
  service.set_default_reply(reply);
  const auto result = test::tls_exchange(service.tls_port(), pki().ca_file(), "localhost",
                                         test::post_request("/zrp/msg/", ""));
  ASSERT_TRUE(result.handshake_ok);
  // Half of the 400 bytes arrive. The client takes a cut stream as the end of the reply, so the
  // part received is still there to compare.
  EXPECT_EQ(test::split_reply(result.bytes).body, std::string(200, 'y'));
}

TEST(DevServiceTls, UnreadableIdentityIsReported) {
  ServiceOptions options;
  // The key file is a real one, so the missing first file alone causes the failure.
  options.tls = TlsIdentity{pki().folder() + "/missing.pem", pki().server().private_key_file};
  EXPECT_THROW(Service{options}, std::runtime_error);
}

}  // namespace
}  // namespace kilvo::dev
