// POSTTLS.DLL over OpenSSL: one session at a time, on memory BIOs. The client context, with its
// trust store read and parsed, is the costly part of a session's start (the system's bundle of a
// hundred and more authorities takes longer to read than a handshake), so the library keeps one
// for as long as the store it was made from is unchanged: at each session's start the store's
// file and directories are looked at again, and a changed name or a changed file makes a new
// context, so an authority added or removed between polls counts at the next one. With the
// context it keeps the session each verified server gave for resuming, which the next session
// with the same host and port offers.
#include "posttls.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <win16dll.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

struct TLSSESSION {
    SSL* session;
    std::string host; // as the user gave it, and the port: what a kept session is kept for
    WORD port;
    BIO* incoming; // the server's bytes, owned by the session
    BIO* outgoing; // the bytes for the server, owned by the session
};

TLSSESSION Tls = {};

// What stat() tells of one path of the trust store. A file replaced (another inode), rewritten
// (size, modification) or touched otherwise (its change time), and a directory an entry was added
// to or removed from (its modification), each differ here; a path that is missing is a stamp too,
// so one that appears is seen.
struct PathStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0; // nanoseconds
    long long changed = 0;
    bool operator==(const PathStamp&) const = default;
};

PathStamp StampOf(const std::string& path) {
    PathStamp stamp;
    struct stat info {};
    // Following links, as OpenSSL's reads do: a link moved to another file changes the inode.
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.present = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

// The trust store that SSL_CTX_set_default_verify_paths reads: the certificate file and the list
// of directories, each named by its environment variable when that is set (OpenSSL asks for them
// as secure_getenv does) and else OpenSSL's own default, with the stamp of each path.
struct TrustStore {
    std::string file;
    std::string directories;       // separated by colons
    std::vector<PathStamp> stamps; // of the file, then of each directory in turn
    bool operator==(const TrustStore&) const = default;
};

TrustStore CurrentTrustStore() {
    TrustStore store;
    const char* file = secure_getenv(X509_get_default_cert_file_env());
    store.file = file != nullptr ? file : X509_get_default_cert_file();
    const char* directories = secure_getenv(X509_get_default_cert_dir_env());
    store.directories = directories != nullptr ? directories : X509_get_default_cert_dir();
    store.stamps.push_back(StampOf(store.file));
    std::string_view list = store.directories;
    while (!list.empty()) {
        auto colon = list.find(':');
        auto directory = list.substr(0, colon);
        if (!directory.empty()) store.stamps.push_back(StampOf(std::string(directory)));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return store;
}

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SessionFree {
    void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
};

// A session that a verified server gave for resuming, kept for the host and port it was verified
// for. Resuming proves that the server holds the secret of that verified session, so the peer is
// the one that was verified then; the session carries that peer's certificate and verification.
struct KeptSession {
    std::string host;
    WORD port = 0;
    std::unique_ptr<SSL_SESSION, SessionFree> session;
};

// A program polls one server, maybe two while its settings change; more hosts are not kept.
const size_t KeptSessionsMax = 4;

// The client context kept between sessions, with the trust store it read. Each session holds a
// reference of its own, so a context given up while a session runs lives until that session ends.
struct KeptContext {
    std::unique_ptr<SSL_CTX, ContextFree> context;
    TrustStore store;
    DWORD number = 0; // of the contexts made since the library was loaded, from 1
    // The sessions verified with this store; they go with it, so a changed store never resumes.
    std::vector<KeptSession> sessions;
};

DWORD ContextsMade = 0;

// The kept context goes when the library is freed, or at the program's exit. OpenSSL is started
// first, so that at exit the context is freed before OpenSSL cleans up after itself.
KeptContext& Kept() {
    static const bool started = OPENSSL_init_ssl(0, nullptr) == 1;
    static KeptContext kept;
    (void)started;
    return kept;
}

// TRUE when the session's server passed the checks: a certificate that chains to the trust store
// and names the host. A certificate is asked for anyway, so that no mode of the library that
// skips verification can pass unnoticed.
BOOL PeerVerified(SSL* session) {
    X509* peer = SSL_get1_peer_certificate(session);
    BOOL verified = peer != nullptr && SSL_get_verify_result(session) == X509_V_OK;
    if (peer != nullptr) X509_free(peer);
    return verified;
}

std::vector<KeptSession>::iterator KeptSessionFor(const std::string& host, WORD port) {
    auto& sessions = Kept().sessions;
    return std::find_if(sessions.begin(), sessions.end(), [&](const KeptSession& kept) {
        return kept.port == port && kept.host == host;
    });
}

// OpenSSL's word that the server gave the session in progress a session to resume (in TLS 1.3
// after the handshake, as the server's first record): kept for its host and port in place of the
// one before, when the server was verified. Answers 1 when the session was taken.
int KeepSession(SSL* session, SSL_SESSION* resumable) {
    if (session != Tls.session || !PeerVerified(session)) return 0;
    auto& sessions = Kept().sessions;
    auto same = KeptSessionFor(Tls.host, Tls.port);
    if (same == sessions.end()) {
        if (sessions.size() >= KeptSessionsMax) sessions.erase(sessions.begin());
        sessions.push_back(KeptSession{Tls.host, Tls.port, nullptr});
        same = sessions.end() - 1;
    }
    same->session.reset(resumable);
    return 1;
}

// The kept session for the host and port, taken out so that it is offered once (a server's
// session is for one resumption), when it can still be resumed: within its lifetime, and its
// server's certificate not expired since. Null when there is none.
SSL_SESSION* TakeKeptSession(const std::string& host, WORD port) {
    auto& sessions = Kept().sessions;
    auto kept = KeptSessionFor(host, port);
    if (kept == sessions.end()) return nullptr;
    SSL_SESSION* session = kept->session.release();
    sessions.erase(kept);
    if (session == nullptr) return nullptr;
    X509* peer = SSL_SESSION_get0_peer(session);
    long long age = static_cast<long long>(std::time(nullptr)) - SSL_SESSION_get_time(session);
    if (SSL_SESSION_is_resumable(session) != 1 || peer == nullptr || age < 0 ||
        age >= SSL_SESSION_get_timeout(session) ||
        X509_cmp_current_time(X509_get0_notAfter(peer)) <= 0) {
        SSL_SESSION_free(session);
        return nullptr;
    }
    return session;
}

// A context for the trust store as it is now: the kept one, or a new one when the store changed
// since it was made (or none was made yet). The stamps are taken before the store is read, so a
// change while it is read shows at the next session.
SSL_CTX* ContextForTrustStore() {
    if (OPENSSL_init_ssl(0, nullptr) != 1) return nullptr;
    KeptContext& kept = Kept();
    TrustStore store = CurrentTrustStore();
    if (kept.context != nullptr && kept.store == store) return kept.context.get();
    kept.sessions.clear();
    kept.context.reset();
    std::unique_ptr<SSL_CTX, ContextFree> context(SSL_CTX_new(TLS_client_method()));
    if (context == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    // Without a trust store every certificate fails as untrusted, which is the message it earns.
    SSL_CTX_set_default_verify_paths(context.get());
    // The sessions servers give for resuming are kept with the context (KeptSession), not in
    // OpenSSL's cache, which a client never looks up.
    SSL_CTX_set_session_cache_mode(context.get(),
                                   SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(context.get(), KeepSession);
    ERR_clear_error();
    kept.context = std::move(context);
    kept.store = std::move(store);
    kept.number = ++ContextsMade;
    return kept.context.get();
}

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
    Tls = {};
}

BOOL WINAPI TlsBegin(LPCSTR host, WORD port) {
    TlsEnd();
    SSL_CTX* context = ContextForTrustStore();
    if (context == nullptr) return FALSE;
    Tls.host = host;
    Tls.port = port;
    Tls.session = SSL_new(context);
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
    // The session is offered to the server; one it no longer knows is a full handshake.
    if (SSL_SESSION* resumable = TakeKeptSession(Tls.host, Tls.port)) {
        SSL_set_session(Tls.session, resumable);
        SSL_SESSION_free(resumable);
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
        // The handshake ends only with a verified peer (a resumed session's is the one verified
        // when the session was made).
        if (!PeerVerified(Tls.session)) {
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

DWORD WINAPI TlsContext() {
    return Kept().context != nullptr ? Kept().number : 0;
}

BOOL WINAPI TlsResumed() {
    return Tls.session != nullptr && SSL_session_reused(Tls.session) == 1;
}

} // namespace

WIN16_EXPORTS = {
    WIN16_EXPORT("TLSBEGIN", 1, TlsBegin),         WIN16_EXPORT("TLSEND", 2, TlsEnd),
    WIN16_EXPORT("TLSFEED", 3, TlsFeed),           WIN16_EXPORT("TLSDRAIN", 4, TlsDrain),
    WIN16_EXPORT("TLSHANDSHAKE", 5, TlsHandshake), WIN16_EXPORT("TLSREAD", 6, TlsRead),
    WIN16_EXPORT("TLSWRITE", 7, TlsWrite),         WIN16_EXPORT("TLSPENDING", 8, TlsPending),
    WIN16_EXPORT("TLSSHUTDOWN", 9, TlsShutdown),   WIN16_EXPORT("TLSCONTEXT", 10, TlsContext),
    WIN16_EXPORT("TLSRESUMED", 11, TlsResumed),    WIN16_EXPORTS_END,
};
