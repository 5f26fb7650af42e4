// Certificates for the TLS tests, made with the openssl command line in a folder of their own: a
// certificate authority of the tests and server certificates signed by it for the cases a client
// must tell apart. Every certificate names localhost and 127.0.0.1 unless its case is the name.
#pragma once

#include <filesystem>
#include <string>

namespace peers {

enum class CertificateKind {
    Good,      // signed by the tests' authority, valid now
    WrongHost, // signed by it, but for mail.example.org only
    Expired,   // signed by it, valid until yesterday
    Untrusted, // signed by itself, so no authority vouches for it
};

class TestCertificates {
  public:
    // Makes the authority and one certificate of each kind in `dir`. False, with the reason in
    // error(), when openssl fails.
    bool Make(const std::filesystem::path& dir);
    const std::string& error() const { return error_; }

    // The authority's certificate: what SSL_CERT_FILE names for the client.
    std::filesystem::path Authority() const { return dir_ / "ca.pem"; }
    std::filesystem::path Certificate(CertificateKind kind) const;
    std::filesystem::path Key(CertificateKind kind) const;

  private:
    bool Run(const std::string& command);

    std::filesystem::path dir_;
    std::string error_;
};

} // namespace peers
