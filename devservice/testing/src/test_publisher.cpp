/*
 * Sets up two independent publishers and writes their signers' certificates, keys and CRLs into
 * one folder. Each authority is made first, then the signers under it, then its CRL, because a CRL
 * needs the finished certificates it lists. File names must differ, since writing to an existing
 * path throws.
 */
#include "devservice/testing/test_publisher.h"

#include <fstream>
#include <sstream>

#include "cert_maker.h"

namespace kilvo::dev::testing {
namespace {

struct Authority {
  KeyPtr key;
  CertPtr cert;
};

Authority make_authority(const std::string& name) {
  KeyPtr key = make_key();
  CertPtr cert = make_certificate(key.get(), name, nullptr, nullptr, ca_extensions());
  return {std::move(key), std::move(cert)};
}

struct Signer {
  KeyPtr key;
  CertPtr cert;
};

Signer make_signer(const Authority& ca, const std::string& name, Validity validity = {}) {
  KeyPtr key = make_key();
  CertPtr cert =
      make_certificate(key.get(), name, ca.cert.get(), ca.key.get(), code_signing_extensions(), validity);
  return {std::move(key), std::move(cert)};
}

PackageSigner write_signer(const TempDir& dir, const std::string& name, const Signer& signer,
                           const std::string& crl_file) {
  PackageSigner files{dir.file(name + ".pem"), dir.file(name + "-key.pem"), {crl_file}};
  write_certificate(files.certificate_file, signer.cert.get());
  write_key(files.private_key_file, signer.key.get());
  return files;
}

std::string write_crl_of(const TempDir& dir, const std::string& name, const Authority& ca,
                         const std::vector<X509*>& revoked) {
  const std::string path = dir.file(name + "-crl.pem");
  write_crl(path, make_crl(ca.cert.get(), ca.key.get(), revoked).get());
  return path;
}

}  // namespace

TestPublisher::TestPublisher() : dir_("kilvo-publisher") {
  const Authority ca = make_authority("Kilvo Test Publisher");
  publisher_file_ = dir_.file("publisher.pem");
  write_certificate(publisher_file_, ca.cert.get());

  const Signer good = make_signer(ca, "Kilvo Test Releases");
  // Valid from 60 to 30 days ago, so the period is over while the CA and its CRL are still
  // current.
  const Signer expired = make_signer(ca, "Kilvo Test Old Releases", {-60L * 24 * 3600, -30L * 24 * 3600});
  const Signer revoked = make_signer(ca, "Kilvo Test Lost Key");
  // The good, expired and revoked signers share this one CRL, which lists only the revoked
  // certificate's serial number.
  const std::string crl = write_crl_of(dir_, "publisher", ca, {revoked.cert.get()});
  signer_ = write_signer(dir_, "signer", good, crl);
  expired_ = write_signer(dir_, "expired", expired, crl);
  revoked_ = write_signer(dir_, "revoked", revoked, crl);
  // The copy points to the same certificate and key files as signer_; only its list of CRLs is
  // emptied.
  without_crl_ = signer_;
  without_crl_.crl_files.clear();

  const Authority other_ca = make_authority("Kilvo Test Other Publisher");
  const Signer other = make_signer(other_ca, "Kilvo Test Other Releases");
  // The empty list gives the other CA a current CRL with no entries, so this signer differs by its
  // issuer and not by a missing CRL.
  other_ = write_signer(dir_, "other", other, write_crl_of(dir_, "other", other_ca, {}));
}

std::string TestPublisher::publisher_pem() const {
  std::ifstream in(publisher_file_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kilvo::dev::testing
