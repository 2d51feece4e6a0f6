// A throw-away certificate and key for the loopback test server, made with OpenSSL when a test
// starts: a P-256 key, valid for a day, for "127.0.0.1" and "localhost" only. Both are written as
// PEM files into the given folder; the client trusts the certificate file through
// HttpSettings::extraCaFile.
#pragma once

#include <filesystem>

namespace rt::testkit {

class SelfSignedCertificate {
 public:
  // Raises std::runtime_error when OpenSSL fails.
  explicit SelfSignedCertificate(const std::filesystem::path& folder);

  const std::filesystem::path& certificateFile() const { return cert_; }
  const std::filesystem::path& keyFile() const { return key_; }

 private:
  std::filesystem::path cert_;
  std::filesystem::path key_;
};

}  // namespace rt::testkit
