/*
 * Builds a small certificate authority and its server certificates by running openssl through the
 * shell in one folder. Make remembers the folder, writes the extension files, creates the
 * authority and then the certificates that depend on it, stopping at the first command that fails.
 * Each command goes through Run, which keeps the output in a log and copies it into error_ on
 * failure. Certificate and Key only put paths together, from the same Name strings Make uses for
 * its files, so Make has to come first.
 */
#include "peers/test_certificates.h"

#include <cstdlib>
#include <fstream>

namespace peers {
namespace {

const char* Name(CertificateKind kind) {
    switch (kind) {
    case CertificateKind::Good: return "good";
    case CertificateKind::WrongHost: return "wronghost";
    case CertificateKind::Expired: return "expired";
    case CertificateKind::Untrusted: return "untrusted";
    }
    return "good";
}

// Elliptic-curve keys: made in milliseconds, so every test can have fresh ones.
const char KeyOptions[] = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

} // namespace

bool TestCertificates::Run(const std::string& command) {
    // The cd lets commands use bare file names. The log is appended to, so an error text also
    // holds the output of earlier commands.
    std::string full = "cd '" + dir_.string() + "' && " + command + " >>openssl.log 2>&1";
    if (std::system(full.c_str()) == 0) return true;
    std::ifstream log(dir_ / "openssl.log");
    error_ = "openssl failed: " + command + "\n" +
             std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    return false;
}

std::filesystem::path TestCertificates::Certificate(CertificateKind kind) const {
    return dir_ / (std::string(Name(kind)) + ".pem");
}

std::filesystem::path TestCertificates::Key(CertificateKind kind) const {
    return dir_ / (std::string(Name(kind)) + ".key");
}

bool TestCertificates::Make(const std::filesystem::path& dir) {
    dir_ = dir;
    // With an error code the call reports failure without throwing. A folder that is missing then
    // makes the cd in the first Run fail, and Make returns false.
    std::error_code failed;
    std::filesystem::create_directories(dir_, failed);
    {
        // The block closes both streams, so their text is on disk before openssl reads it.
        std::ofstream local(dir_ / "local.ext");
        local << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
        std::ofstream other(dir_ / "other.ext");
        other << "subjectAltName=DNS:mail.example.org\n";
    }
    if (!Run(std::string("openssl req -x509 ") + KeyOptions +
             " -keyout ca.key -out ca.pem -days 3650 -subj '/CN=Postlet Test Authority'"))
        return false;
    struct Signed {
        CertificateKind kind;
        const char* extensions;
        const char* days;
    };
    // A lifetime of -1 days puts the end of validity one day before now.
    for (const Signed& s : {Signed{CertificateKind::Good, "local.ext", "30"},
                            Signed{CertificateKind::WrongHost, "other.ext", "30"},
                            Signed{CertificateKind::Expired, "local.ext", "-1"}}) {
        std::string name = Name(s.kind);
        // The first command makes the key and a request, the second signs it. The host names are
        // added at signing, from the extension file.
        if (!Run(std::string("openssl req ") + KeyOptions + " -keyout " + name + ".key -out " +
                 name + ".csr -subj '/CN=" + name + "'") ||
            !Run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial" +
                 " -days " + s.days + " -extfile " + s.extensions + " -out " + name + ".pem"))
            return false;
    }
    // The host names are the right ones here, so trust is the only thing a client can object to.
    return Run(std::string("openssl req -x509 ") + KeyOptions +
               " -keyout untrusted.key -out untrusted.pem -days 30 -subj '/CN=localhost'" +
               " -addext subjectAltName=DNS:localhost,IP:127.0.0.1");
}

} // namespace peers
