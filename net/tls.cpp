// The transport's TLS session over memory buffers. A new context is made for every poll, so a
// trust store changed between polls (or SSL_CERT_FILE set anew) counts at the next one.
#include "net/tls.h"

#include "common/buffers.h"
#include "common/program.h"
#include "net/transport.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstring>

namespace {

// The raw bytes of one read from the socket: a TLS record of the largest size with its header.
const int RawSize = 16384 + 2048;

struct NETTLS {
    SSL_CTX* context;
    SSL* session;
    BIO* incoming; // the server's bytes, owned by the session
    BIO* outgoing; // the bytes for the server, owned by the session
    WORD handshaking;
    char raw[RawSize];
    char stage[RawSize]; // taken from `outgoing`, not yet all accepted by the socket
    int staged;
    int stagePos;
};

NETTLS NetTls = {};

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

// Puts what the socket has into the session's input; FALSE on a read error of the socket.
BOOL TakeFromSocket() {
    int count = lpfnRecv(NetPoll.socket, NetTls.raw, RawSize, 0);
    if (count == SOCKET_ERROR) return lpfnWSAGetLastError() == WSAEWOULDBLOCK;
    if (count > RawSize) count = RawSize;
    if (count > 0 && BIO_write(NetTls.incoming, NetTls.raw, count) != count) return FALSE;
    return TRUE;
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

} // namespace

void ResetTls() {
    if (NetTls.session != nullptr) SSL_free(NetTls.session);
    if (NetTls.context != nullptr) SSL_CTX_free(NetTls.context);
    NetTls.context = nullptr;
    NetTls.session = nullptr;
    NetTls.incoming = nullptr;
    NetTls.outgoing = nullptr;
    NetTls.handshaking = 0;
    NetTls.staged = 0;
    NetTls.stagePos = 0;
}

BOOL TlsInUse() {
    return NetTls.session != nullptr;
}

BOOL TlsHandshaking() {
    return NetTls.session != nullptr && NetTls.handshaking;
}

BOOL BeginTls(LPCSTR host) {
    ResetTls();
    NetTls.context = SSL_CTX_new(TLS_client_method());
    if (NetTls.context == nullptr) return FALSE;
    SSL_CTX_set_min_proto_version(NetTls.context, TLS1_2_VERSION);
    SSL_CTX_set_verify(NetTls.context, SSL_VERIFY_PEER, nullptr);
    // Without a trust store every certificate fails as untrusted, which is the message it earns.
    SSL_CTX_set_default_verify_paths(NetTls.context);
    NetTls.session = SSL_new(NetTls.context);
    NetTls.incoming = BIO_new(BIO_s_mem());
    NetTls.outgoing = BIO_new(BIO_s_mem());
    if (NetTls.session == nullptr || NetTls.incoming == nullptr || NetTls.outgoing == nullptr) {
        if (NetTls.incoming != nullptr) BIO_free(NetTls.incoming);
        if (NetTls.outgoing != nullptr) BIO_free(NetTls.outgoing);
        NetTls.incoming = nullptr;
        NetTls.outgoing = nullptr;
        ResetTls();
        return FALSE;
    }
    // An empty memory buffer is "try again", not the end of the stream.
    BIO_set_mem_eof_return(NetTls.incoming, -1);
    BIO_set_mem_eof_return(NetTls.outgoing, -1);
    SSL_set_bio(NetTls.session, NetTls.incoming, NetTls.outgoing);
    SSL_set_connect_state(NetTls.session);
    BOOL named;
    if (IsDottedAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(NetTls.session), host) == 1;
    } else {
        SSL_set_hostflags(NetTls.session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = SSL_set_tlsext_host_name(NetTls.session, host) == 1 &&
                SSL_set1_host(NetTls.session, host) == 1;
    }
    if (!named) {
        ResetTls();
        return FALSE;
    }
    NetTls.handshaking = 1;
    LPCSTR failure = nullptr;
    // The first flight only writes; its answer comes with the next read event.
    return ContinueTls(&failure) >= 0;
}

int ContinueTls(LPCSTR* failure) {
    *failure = "TLS handshake failed";
    if (NetTls.session == nullptr) return -1;
    if (!TakeFromSocket()) return -1;
    ERR_clear_error();
    int done = SSL_do_handshake(NetTls.session);
    int error = done == 1 ? SSL_ERROR_NONE : SSL_get_error(NetTls.session, done);
    // The alert that tells the server why also goes out on a failure.
    BOOL flushed = FlushTls();
    if (done == 1) {
        // The handshake ends only with a verified peer; a certificate is asked for anyway, so
        // that no mode of the library that skips verification can pass unnoticed.
        X509* peer = SSL_get1_peer_certificate(NetTls.session);
        BOOL verified = peer != nullptr && SSL_get_verify_result(NetTls.session) == X509_V_OK;
        if (peer != nullptr) X509_free(peer);
        if (!verified) {
            *failure = "Certificate not trusted";
            return -1;
        }
        if (!flushed) return -1;
        NetTls.handshaking = 0;
        // Application data may have come with the last handshake bytes.
        if (SSL_has_pending(NetTls.session) || BIO_ctrl_pending(NetTls.incoming) > 0)
            PostMessage(MainWindow, WM_SOCKET_EVENT, NetPoll.socket,
                        WSAMAKESELECTREPLY(FD_READ, 0));
        return 1;
    }
    if (error == SSL_ERROR_WANT_READ && flushed) return 0;
    *failure = VerifyFailureText(SSL_get_verify_result(NetTls.session));
    return -1;
}

int TlsReceive(LPSTR buffer, int size) {
    if (NetTls.session == nullptr || NetTls.handshaking) return -1;
    if (!TakeFromSocket()) return -1;
    ERR_clear_error();
    int count = SSL_read(NetTls.session, buffer, size);
    // Reading can make the session answer the server (a key update).
    if (!FlushTls()) return -1;
    if (count > 0) {
        // What the session has decrypted or buffered, and what waits in its input unread: a
        // read that then finds only part of a record posts nothing more.
        if (SSL_has_pending(NetTls.session) || BIO_ctrl_pending(NetTls.incoming) > 0)
            PostMessage(MainWindow, WM_SOCKET_EVENT, NetPoll.socket,
                        WSAMAKESELECTREPLY(FD_READ, 0));
        return count;
    }
    int error = SSL_get_error(NetTls.session, count);
    // The server's end of the session: the socket's close follows and ends the poll.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_ZERO_RETURN) return 0;
    return -1;
}

BOOL TlsSend(LPCSTR bytes, int length) {
    if (NetTls.session == nullptr || NetTls.handshaking) return FALSE;
    if (length > 0) {
        ERR_clear_error();
        // A memory buffer takes everything at once.
        if (SSL_write(NetTls.session, bytes, length) != length) return FALSE;
    }
    return FlushTls();
}

BOOL FlushTls() {
    if (NetTls.session == nullptr) return TRUE;
    for (;;) {
        if (NetTls.stagePos >= NetTls.staged) {
            NetTls.staged = 0;
            NetTls.stagePos = 0;
            int taken = BIO_read(NetTls.outgoing, NetTls.stage, RawSize);
            if (taken <= 0) return TRUE;
            NetTls.staged = taken;
        }
        int sent = lpfnSend(NetPoll.socket, NetTls.stage + NetTls.stagePos,
                            NetTls.staged - NetTls.stagePos, 0);
        if (sent == SOCKET_ERROR) return lpfnWSAGetLastError() == WSAEWOULDBLOCK;
        if (sent <= 0) return TRUE;
        NetTls.stagePos += sent;
    }
}

void EndTls() {
    if (NetTls.session == nullptr) return;
    if (!NetTls.handshaking && NetPoll.socket != INVALID_SOCKET) {
        ERR_clear_error();
        SSL_shutdown(NetTls.session);
        FlushTls();
    }
    ResetTls();
}
