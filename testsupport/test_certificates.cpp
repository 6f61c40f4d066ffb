/*
 * Builds a throwaway two-level certificate chain in memory with OpenSSL and returns it as PEM
 * text. MakeTestCertificates makes a self-signed authority first, because the server certificate
 * takes its issuer name and its signature from it. Each certificate is filled in, given its
 * extensions and only then signed. Smart pointers own the OpenSSL objects, so a throw on the way
 * releases them.
 */
#include "testsupport/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace TestSupport {

namespace {

struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

Key NewKey() {
  Key key(EVP_RSA_gen(2048));
  if (!key) throw std::runtime_error("no RSA key");
  return key;
}

// Parses value in OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. A value that does not parse throws. X509_add_ext stores a copy, so ext is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("bad certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate; a null issuer makes it self-issued, with its own subject as
// issuer name.
Cert NewCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
  Cert cert(X509_new());
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starts a minute in the past so that a slightly slower clock still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                             0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  (void)issuerKey;
  return cert;
}

std::string Pem(X509* cert) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  // The BIO owns data, so the bytes are copied before it is freed.
  return std::string(data, static_cast<std::size_t>(n));
}

std::string Pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

bool IsIpAddress(const std::string& host) {
  return host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos;
}

}  // namespace

TestCertificates MakeTestCertificates(const std::string& host) {
  Key caKey = NewKey();
  Cert ca = NewCert(caKey.get(), "loopback test CA", nullptr, caKey.get(), 1);
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  X509_sign(ca.get(), caKey.get(), EVP_sha256());

  Key serverKey = NewKey();
  Cert server = NewCert(serverKey.get(), host.c_str(), ca.get(), caKey.get(), 2);
  const std::string san = (IsIpAddress(host) ? "IP:" : "DNS:") + host;
  AddExtension(server.get(), ca.get(), NID_subject_alt_name, san.c_str());
  AddExtension(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE");
  // Signed with the authority's key, after the extensions, since the signature covers them.
  X509_sign(server.get(), caKey.get(), EVP_sha256());

  return {Pem(ca.get()), Pem(server.get()), Pem(serverKey.get())};
}

}  // namespace TestSupport
