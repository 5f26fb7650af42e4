// The TLS side of the network clients' fuzz targets: an in-memory server with a certificate made
// at start for 127.0.0.1, which the client trusts through SSL_CERT_FILE. The server completes the
// handshake with the client over the stand-in WinSock, then sends the run's bytes as its
// application data, one record for each read, so the client's TLS path hands the protocol
// client exactly what the plain targets hand it.
//
// The server's context is made once, and it gives each session one ticket, which the client keeps
// and offers at the next run as it does at the next poll: after the first run the handshakes are
// resumed ones, with a fresh key exchange but no certificate to send, decode or verify. The
// server keeps those sessions itself (a ticket that names its session, as a server with a session
// cache gives), which spares it sealing and opening a session at every run.
//
// OpenSSL is not built with the sanitizers, so what they check is the code that calls it. Its own
// heap goes to the C library's allocator rather than ASan's, which made each of its thousands of
// allocations a handshake slower and checked nothing more, since no instrumented code reads that
// memory. A leak of OpenSSL's objects is then out of the leak checker's sight here; libFuzzer's
// memory limit still ends a fuzzing whose memory keeps growing, and the sanitizer build of the
// tests (the TLS sessions with Dovecot, in-process and through the program) checks such leaks.
// For the same reason its compares of its own names and clears of its own memory skip the hooks
// (openssl_plain_calls.h).
#pragma once

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "openssl_plain_calls.h"

namespace tls_peer {

struct Peer {
    SSL_CTX* context = nullptr;
    SSL* session = nullptr;
    BIO* fromClient = nullptr;
    BIO* toClient = nullptr;
};
inline Peer Server;

// The sessions the server keeps for resuming: the client offers only the last one it was given.
const long KeptSessions = 16;

// A key and a certificate for 127.0.0.1 signed by itself; the certificate goes to `path`.
inline bool MakeServerContext(const char* path) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (key == nullptr || certificate == nullptr) return false;
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 365);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
    for (const char* ext : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
        std::string text = ext;
        size_t eq = text.find('=');
        X509_EXTENSION* e =
            X509V3_EXT_conf(nullptr, &v3, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
        if (e == nullptr) return false;
        X509_add_ext(certificate, e, -1);
        X509_EXTENSION_free(e);
    }
    if (X509_sign(certificate, key, EVP_sha256()) == 0) return false;
    FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    PEM_write_X509(out, certificate);
    std::fclose(out);
    Server.context = SSL_CTX_new(TLS_server_method());
    bool ready = Server.context != nullptr &&
                 SSL_CTX_use_certificate(Server.context, certificate) == 1 &&
                 SSL_CTX_use_PrivateKey(Server.context, key) == 1;
    if (ready) {
        // The server keeps the sessions it gives rather than sealing each one into its ticket
        // and opening it again at the next run, which the client cannot tell apart.
        SSL_CTX_set_num_tickets(Server.context, 1);
        SSL_CTX_set_options(Server.context, SSL_OP_NO_TICKET);
        SSL_CTX_sess_set_cache_size(Server.context, KeptSessions);
    }
    X509_free(certificate);
    EVP_PKEY_free(key);
    return ready;
}

inline char CertificatePath[] = "/tmp/postlet-fuzz-peer-XXXXXX";

inline void RemoveCertificate() {
    unlink(CertificatePath);
}

// OpenSSL's heap on the C library's allocator (above): these bypass ASan's interceptors.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);
inline void* Allocate(size_t size, const char*, int) {
    return __libc_malloc(size);
}
inline void* Reallocate(void* block, size_t size, const char*, int) {
    return __libc_realloc(block, size);
}
inline void Free(void* block, const char*, int) {
    __libc_free(block);
}

// At start: OpenSSL's heap, the server's context, and the client's trust in its certificate,
// whose file goes at exit.
inline void Initialize() {
    // Only possible before OpenSSL's first allocation, which nothing before this makes.
    if (CRYPTO_set_mem_functions(Allocate, Reallocate, Free) != 1) std::abort();
    openssl_plain_calls::Install();
    char* path = CertificatePath;
    int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit(RemoveCertificate);
    if (!MakeServerContext(path)) std::abort();
    setenv("SSL_CERT_FILE", path, 1);
}

inline void Begin() {
    Server.session = SSL_new(Server.context);
    Server.fromClient = BIO_new(BIO_s_mem());
    Server.toClient = BIO_new(BIO_s_mem());
    BIO_set_mem_eof_return(Server.fromClient, -1);
    BIO_set_mem_eof_return(Server.toClient, -1);
    SSL_set_bio(Server.session, Server.fromClient, Server.toClient);
    SSL_set_accept_state(Server.session);
}

inline void End() {
    // A session whose end is not marked is dropped from the server's cache as a failed one.
    SSL_set_shutdown(Server.session, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
    SSL_free(Server.session);
    Server = Peer{Server.context};
}

// What the client sent reaches the server.
inline void FromClient(const char* bytes, int length) {
    BIO_write(Server.fromClient, bytes, length);
}

// What the server has for the client, up to `length` bytes.
inline int ToClient(char* buffer, int length) {
    int count = BIO_read(Server.toClient, buffer, length);
    return count > 0 ? count : 0;
}

// The server answers what has come; its application data from the client is read and dropped.
inline void Serve() {
    if (BIO_ctrl_pending(Server.fromClient) == 0) return;
    if (!SSL_is_init_finished(Server.session) && SSL_do_handshake(Server.session) != 1) return;
    char sink[4096];
    while (SSL_read(Server.session, sink, sizeof sink) > 0) {
    }
}

inline void SendRecord(const uint8_t* bytes, int length) {
    if (length > 0) SSL_write(Server.session, bytes, length);
}

} // namespace tls_peer
