// POSTTLS.DLL over OpenSSL: one context and session at a time, on memory BIOs. A new context is
// made for every session, so a trust store changed between polls (or SSL_CERT_FILE set anew)
// counts at the next one.
#include "posttls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <win16dll.h>

namespace {

struct TLSSESSION {
    SSL_CTX* context;
    SSL* session;
    BIO* incoming; // the server's bytes, owned by the session
    BIO* outgoing; // the bytes for the server, owned by the session
};

TLSSESSION Tls = {};

// The certificate checks' outcome, in the words the user sees.
LPCSTR VerifyFailureText(long result) {
    switch (result) {
    case X509_V_OK: return "TLS handshake failed";
    case X509_V_ERR_CERT_HAS_EXPIRED: return "Certificate expired";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return "Certificate does not match host";
    default: return "Certificate not trusted";
    }
}

// The host as a dotted address, which is checked against the certificate's addresses and never
// sent as SNI (a server name is a name).
BOOL IsDottedAddress(LPCSTR host) {
    int dots = 0;
    for (LPCSTR p = host; *p != 0; ++p) {
        if (*p == '.')
            ++dots;
        else if (*p < '0' || *p > '9')
            return FALSE;
    }
    return dots == 3;
}

void WINAPI TlsEnd() {
    if (Tls.session != nullptr) SSL_free(Tls.session);
    if (Tls.context != nullptr) SSL_CTX_free(Tls.context);
    Tls = {};
}

BOOL WINAPI TlsBegin(LPCSTR host) {
    TlsEnd();
    Tls.context = SSL_CTX_new(TLS_client_method());
    if (Tls.context == nullptr) return FALSE;
    SSL_CTX_set_min_proto_version(Tls.context, TLS1_2_VERSION);
    SSL_CTX_set_verify(Tls.context, SSL_VERIFY_PEER, nullptr);
    // Without a trust store every certificate fails as untrusted, which is the message it earns.
    SSL_CTX_set_default_verify_paths(Tls.context);
    Tls.session = SSL_new(Tls.context);
    Tls.incoming = BIO_new(BIO_s_mem());
    Tls.outgoing = BIO_new(BIO_s_mem());
    if (Tls.session == nullptr || Tls.incoming == nullptr || Tls.outgoing == nullptr) {
        if (Tls.incoming != nullptr) BIO_free(Tls.incoming);
        if (Tls.outgoing != nullptr) BIO_free(Tls.outgoing);
        Tls.incoming = nullptr;
        Tls.outgoing = nullptr;
        TlsEnd();
        return FALSE;
    }
    // An empty memory buffer is "try again", not the end of the stream.
    BIO_set_mem_eof_return(Tls.incoming, -1);
    BIO_set_mem_eof_return(Tls.outgoing, -1);
    SSL_set_bio(Tls.session, Tls.incoming, Tls.outgoing);
    SSL_set_connect_state(Tls.session);
    BOOL named;
    if (IsDottedAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(Tls.session), host) == 1;
    } else {
        SSL_set_hostflags(Tls.session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = SSL_set_tlsext_host_name(Tls.session, host) == 1 &&
                SSL_set1_host(Tls.session, host) == 1;
    }
    if (!named) {
        TlsEnd();
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI TlsFeed(LPCSTR bytes, int count) {
    if (Tls.session == nullptr || count < 0) return FALSE;
    return count == 0 || BIO_write(Tls.incoming, bytes, count) == count;
}

int WINAPI TlsDrain(LPSTR buffer, int size) {
    if (Tls.session == nullptr || size <= 0) return 0;
    int taken = BIO_read(Tls.outgoing, buffer, size);
    return taken > 0 ? taken : 0;
}

int WINAPI TlsHandshake(LPCSTR* failure) {
    *failure = "TLS handshake failed";
    if (Tls.session == nullptr) return -1;
    ERR_clear_error();
    int done = SSL_do_handshake(Tls.session);
    if (done == 1) {
        // The handshake ends only with a verified peer; a certificate is asked for anyway, so
        // that no mode of the library that skips verification can pass unnoticed.
        X509* peer = SSL_get1_peer_certificate(Tls.session);
        BOOL verified = peer != nullptr && SSL_get_verify_result(Tls.session) == X509_V_OK;
        if (peer != nullptr) X509_free(peer);
        if (!verified) {
            *failure = "Certificate not trusted";
            return -1;
        }
        return 1;
    }
    if (SSL_get_error(Tls.session, done) == SSL_ERROR_WANT_READ) return 0;
    *failure = VerifyFailureText(SSL_get_verify_result(Tls.session));
    return -1;
}

int WINAPI TlsRead(LPSTR buffer, int size) {
    if (Tls.session == nullptr) return -1;
    ERR_clear_error();
    int count = SSL_read(Tls.session, buffer, size);
    if (count > 0) return count;
    int error = SSL_get_error(Tls.session, count);
    // The server's end of the session: the socket's close follows and ends the poll.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_ZERO_RETURN) return 0;
    return -1;
}

BOOL WINAPI TlsWrite(LPCSTR bytes, int length) {
    if (Tls.session == nullptr) return FALSE;
    if (length <= 0) return TRUE;
    ERR_clear_error();
    // A memory buffer takes everything at once.
    return SSL_write(Tls.session, bytes, length) == length;
}

BOOL WINAPI TlsPending() {
    return Tls.session != nullptr &&
           (SSL_has_pending(Tls.session) || BIO_ctrl_pending(Tls.incoming) > 0);
}

void WINAPI TlsShutdown() {
    if (Tls.session == nullptr) return;
    ERR_clear_error();
    SSL_shutdown(Tls.session);
}

// The table holds untyped entry points; a cast through void(*)() says that on purpose.
template <typename Function> void (*Entry(Function* function))() {
    return reinterpret_cast<void (*)()>(function);
}

} // namespace

WIN16_EXPORTS = {
    WIN16_EXPORT("TLSBEGIN", 1, Entry(TlsBegin)),
    WIN16_EXPORT("TLSEND", 2, Entry(TlsEnd)),
    WIN16_EXPORT("TLSFEED", 3, Entry(TlsFeed)),
    WIN16_EXPORT("TLSDRAIN", 4, Entry(TlsDrain)),
    WIN16_EXPORT("TLSHANDSHAKE", 5, Entry(TlsHandshake)),
    WIN16_EXPORT("TLSREAD", 6, Entry(TlsRead)),
    WIN16_EXPORT("TLSWRITE", 7, Entry(TlsWrite)),
    WIN16_EXPORT("TLSPENDING", 8, Entry(TlsPending)),
    WIN16_EXPORT("TLSSHUTDOWN", 9, Entry(TlsShutdown)),
    WIN16_EXPORTS_END,
};
