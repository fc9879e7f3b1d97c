/*
 * Issues one good server identity and four that each differ from it in a single respect, and
 * writes them as PEM files into the fixture's folder. Each identity gets its own key and passes
 * through server_identity. The CA keys exist only in memory during construction, so nothing more
 * can be signed afterwards.
 */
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

// A server identity for `alt_names`, signed by the issuer (itself without one).
TlsIdentity server_identity(const TempDir& dir, const std::string& name, const std::string& common_name,
                            const std::string& alt_names, X509* issuer, EVP_PKEY* issuer_key,
                            Validity validity = {}) {
  const KeyPtr key = make_key();
  const CertPtr cert =
      make_certificate(key.get(), common_name, issuer, issuer_key, server_extensions(alt_names), validity);
  return write_identity(dir, name, cert.get(), key.get());
}

}  // namespace

TestPki::TestPki() : dir_("kilvo-pki") {
  const KeyPtr ca_key = make_key();
  const CertPtr ca = make_certificate(ca_key.get(), "Kilvo Test CA", nullptr, nullptr, ca_extensions());
  ca_file_ = dir_.file("ca.pem");
  write_certificate(ca_file_, ca.get());

  server_ = server_identity(dir_, "server", "localhost", "DNS:localhost,IP:127.0.0.1,IP:::1", ca.get(),
                            ca_key.get());
  wrong_host_ =
      server_identity(dir_, "wrong-host", "wrong-host.test", "DNS:wrong-host.test", ca.get(), ca_key.get());
  // The null issuer makes the certificate sign itself, so its names match but no CA stands behind
  // it.
  untrusted_ =
      server_identity(dir_, "untrusted", "localhost", "DNS:localhost,IP:127.0.0.1", nullptr, nullptr);

  // This CA's certificate is not written to the folder, so there is no file of it to load as a
  // trust anchor.
  const KeyPtr other_ca_key = make_key();
  const CertPtr other_ca =
      make_certificate(other_ca_key.get(), "Other Test CA", nullptr, nullptr, ca_extensions());
  other_ca_ = server_identity(dir_, "other-ca", "localhost", "DNS:localhost,IP:127.0.0.1", other_ca.get(),
                              other_ca_key.get());
  // The validity runs from 30 days ago to 24 hours ago; names and issuer are still good, so only
  // the dates can fail.
  expired_ = server_identity(dir_, "expired", "localhost", "DNS:localhost,IP:127.0.0.1", ca.get(),
                             ca_key.get(), Validity{-30L * 24 * 3600, -24L * 3600});
}

}  // namespace kilvo::dev::testing
