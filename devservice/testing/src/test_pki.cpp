#include "devservice/testing/test_pki.h"

#include "cert_maker.h"

namespace kilvo::dev::testing {
namespace {

TlsIdentity write_identity(const TempDir& dir, const std::string& name, X509* cert, EVP_PKEY* key) {
  TlsIdentity identity{dir.file(name + ".pem"), dir.file(name + "-key.pem")};
  write_certificate(identity.certificate_chain_file, cert);
  write_key(identity.private_key_file, key);
  return identity;
}

}  // namespace

TestPki::TestPki() : dir_("kilvo-pki") {
  const KeyPtr ca_key = make_key();
  const CertPtr ca = make_certificate(ca_key.get(), "Kilvo Test CA", nullptr, nullptr, ca_extensions());
  ca_file_ = dir_.file("ca.pem");
  write_certificate(ca_file_, ca.get());

  const KeyPtr server_key = make_key();
  const CertPtr server = make_certificate(server_key.get(), "localhost", ca.get(), ca_key.get(),
                                          server_extensions("DNS:localhost,IP:127.0.0.1,IP:::1"));
  server_ = write_identity(dir_, "server", server.get(), server_key.get());

  const KeyPtr wrong_key = make_key();
  const CertPtr wrong = make_certificate(wrong_key.get(), "wrong-host.test", ca.get(), ca_key.get(),
                                         server_extensions("DNS:wrong-host.test"));
  wrong_host_ = write_identity(dir_, "wrong-host", wrong.get(), wrong_key.get());

  const KeyPtr self_key = make_key();
  const CertPtr self = make_certificate(self_key.get(), "localhost", nullptr, nullptr,
                                        server_extensions("DNS:localhost,IP:127.0.0.1"));
  untrusted_ = write_identity(dir_, "untrusted", self.get(), self_key.get());

  const KeyPtr other_ca_key = make_key();
  const CertPtr other_ca =
      make_certificate(other_ca_key.get(), "Other Test CA", nullptr, nullptr, ca_extensions());
  const KeyPtr stranger_key = make_key();
  const CertPtr stranger = make_certificate(stranger_key.get(), "localhost", other_ca.get(), other_ca_key.get(),
                                            server_extensions("DNS:localhost,IP:127.0.0.1"));
  other_ca_ = write_identity(dir_, "other-ca", stranger.get(), stranger_key.get());

  const KeyPtr expired_key = make_key();
  const CertPtr expired = make_certificate(expired_key.get(), "localhost", ca.get(), ca_key.get(),
                                           server_extensions("DNS:localhost,IP:127.0.0.1"),
                                           Validity{-30L * 24 * 3600, -24L * 3600});
  expired_ = write_identity(dir_, "expired", expired.get(), expired_key.get());
}

}  // namespace kilvo::dev::testing
