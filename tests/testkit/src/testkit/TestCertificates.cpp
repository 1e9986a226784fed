#include "testkit/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>

namespace testkit {
namespace {

struct X509Free {
  void operator()(X509* c) const { X509_free(c); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

std::atomic<long> g_serial{1000};

KeyPtr MakeKey() { return KeyPtr(EVP_EC_gen("P-256")); }

bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate for key named common_name; self-signed when issuer is null.
CertPtr MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                        const char* altNames) {
  CertPtr certificate(X509_new());
  if (!certificate) return nullptr;
  X509* c = certificate.get();
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), g_serial.fetch_add(1));
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
  X509_set_pubkey(c, key);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Brevane tests"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* signer = issuer ? issuer : c;
  X509_set_issuer_name(c, X509_get_subject_name(signer));
  bool ok = AddExtension(c, signer, NID_subject_key_identifier, "hash");
  ok = ok && AddExtension(c, signer, NID_authority_key_identifier, "keyid:always");
  if (ca) {
    ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && AddExtension(c, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    ok = ok && AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
    ok = ok && AddExtension(c, signer, NID_subject_alt_name, altNames);
  }
  if (!ok || X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
  return certificate;
}

bool WritePem(const std::filesystem::path& path, X509* certificate, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  const bool ok = certificate ? PEM_write_X509(file, certificate) == 1
                              : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

struct TestCertificates::Parts {
  KeyPtr caKey, otherCaKey, leafKey, wrongKey, selfKey;
  CertPtr ca, otherCa, leaf, wrong, self;
};

TestCertificates::TestCertificates(const std::filesystem::path& folder) : folder_(folder), parts_(new Parts) {
  Parts& p = *parts_;
  p.caKey = MakeKey();
  p.otherCaKey = MakeKey();
  p.leafKey = MakeKey();
  p.wrongKey = MakeKey();
  p.selfKey = MakeKey();
  if (!p.caKey || !p.otherCaKey || !p.leafKey || !p.wrongKey || !p.selfKey) return;
  p.ca = MakeCertificate(p.caKey.get(), "Brevane test CA", nullptr, nullptr, true, nullptr);
  p.otherCa = MakeCertificate(p.otherCaKey.get(), "Brevane unrelated CA", nullptr, nullptr, true, nullptr);
  if (!p.ca || !p.otherCa) return;
  p.leaf =
      MakeCertificate(p.leafKey.get(), "localhost", p.ca.get(), p.caKey.get(), false, "IP:127.0.0.1,DNS:localhost");
  p.wrong = MakeCertificate(p.wrongKey.get(), "wrong.invalid", p.ca.get(), p.caKey.get(), false, "DNS:wrong.invalid");
  p.self = MakeCertificate(p.selfKey.get(), "localhost", nullptr, nullptr, false, "IP:127.0.0.1,DNS:localhost");
  if (!p.leaf || !p.wrong || !p.self) return;
  ok_ = WritePem(CaFile(), p.ca.get(), nullptr) && WritePem(OtherCaFile(), p.otherCa.get(), nullptr) &&
        WritePem(LeafFile(Leaf::kLoopback), p.leaf.get(), nullptr) &&
        WritePem(KeyFile(Leaf::kLoopback), nullptr, p.leafKey.get()) &&
        WritePem(LeafFile(Leaf::kWrongName), p.wrong.get(), nullptr) &&
        WritePem(KeyFile(Leaf::kWrongName), nullptr, p.wrongKey.get()) &&
        WritePem(LeafFile(Leaf::kSelfSigned), p.self.get(), nullptr) &&
        WritePem(KeyFile(Leaf::kSelfSigned), nullptr, p.selfKey.get());
}

TestCertificates::~TestCertificates() = default;

std::string TestCertificates::CaFile() const { return (folder_ / "test_ca.pem").string(); }
std::string TestCertificates::OtherCaFile() const { return (folder_ / "unrelated_ca.pem").string(); }
namespace {
const char* LeafName(TestCertificates::Leaf leaf) {
  switch (leaf) {
    case TestCertificates::Leaf::kLoopback:
      return "loopback";
    case TestCertificates::Leaf::kWrongName:
      return "wrong_name";
    default:
      return "self_signed";
  }
}
}  // namespace

std::string TestCertificates::LeafFile(Leaf leaf) const {
  return (folder_ / (std::string(LeafName(leaf)) + "_leaf.pem")).string();
}
std::string TestCertificates::KeyFile(Leaf leaf) const {
  return (folder_ / (std::string(LeafName(leaf)) + "_key.pem")).string();
}

X509* TestCertificates::Certificate(Leaf leaf) const {
  if (leaf == Leaf::kSelfSigned) return parts_->self.get();
  return leaf == Leaf::kLoopback ? parts_->leaf.get() : parts_->wrong.get();
}

EVP_PKEY* TestCertificates::Key(Leaf leaf) const {
  if (leaf == Leaf::kSelfSigned) return parts_->selfKey.get();
  return leaf == Leaf::kLoopback ? parts_->leafKey.get() : parts_->wrongKey.get();
}

}  // namespace testkit
