#pragma once
// Certificates for HTTPS tests, made at test time with OpenSSL's X509 API (EC P-256 keys, valid
// from an hour ago for a day): a test CA, a leaf it signed for 127.0.0.1 and localhost, a leaf it
// signed for another name only, a leaf for 127.0.0.1 that signed itself, and an unrelated CA that
// signed nothing the tests use. Each is also written as PEM to the given folder, for outside tools
// (curl --cacert, openssl verify).
#include <filesystem>
#include <memory>
#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace testkit {

class TestCertificates {
 public:
  enum class Leaf { kLoopback, kWrongName, kSelfSigned };

  explicit TestCertificates(const std::filesystem::path& folder);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  bool Ok() const { return ok_; }

  // PEM files: the test CA, the unrelated CA, and each leaf's certificate and key.
  std::string CaFile() const;
  std::string OtherCaFile() const;
  std::string LeafFile(Leaf leaf) const;
  std::string KeyFile(Leaf leaf) const;

  // Owned here; valid while this object lives.
  X509* Certificate(Leaf leaf) const;
  EVP_PKEY* Key(Leaf leaf) const;

 private:
  struct Parts;
  std::filesystem::path folder_;
  std::unique_ptr<Parts> parts_;
  bool ok_ = false;
};

}  // namespace testkit
