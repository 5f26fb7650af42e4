// The transport's TLS session on its socket. The session itself lives in POSTTLS.DLL, which is
// bound with the first TLS poll and stays for the program's life; this side moves the bytes
// between the socket and the library's buffers as the socket's events come.
#include "net/tls.h"

#include "common/bindlibrary.h"
#include "common/buffers.h"
#include "common/program.h"
#include "net/tlsdll/posttls.h"
#include "net/transport.h"

#include <cstring>

namespace {

// The raw bytes of one read from the socket: a TLS record of the largest size with its header.
const int RawSize = 16384 + 2048;

struct NETTLS {
    WORD active;      // a session exists in the library
    WORD handshaking; // its handshake still runs
    char raw[RawSize];
    char stage[RawSize]; // taken from the library's output, not yet all accepted by the socket
    int staged;
    int stagePos;
};

NETTLS NetTls = {};

HINSTANCE TlsLibrary = 0;
WORD TlsBound = 0;
LPFN_TLSBEGIN lpfnTlsBegin = nullptr;
LPFN_TLSEND lpfnTlsEnd = nullptr;
LPFN_TLSFEED lpfnTlsFeed = nullptr;
LPFN_TLSDRAIN lpfnTlsDrain = nullptr;
LPFN_TLSHANDSHAKE lpfnTlsHandshake = nullptr;
LPFN_TLSREAD lpfnTlsRead = nullptr;
LPFN_TLSWRITE lpfnTlsWrite = nullptr;
LPFN_TLSPENDING lpfnTlsPending = nullptr;
LPFN_TLSSHUTDOWN lpfnTlsShutdown = nullptr;

const LIBRARYENTRY TlsEntries[] = {
    LibraryEntry("TLSBEGIN", &lpfnTlsBegin),         LibraryEntry("TLSEND", &lpfnTlsEnd),
    LibraryEntry("TLSFEED", &lpfnTlsFeed),           LibraryEntry("TLSDRAIN", &lpfnTlsDrain),
    LibraryEntry("TLSHANDSHAKE", &lpfnTlsHandshake), LibraryEntry("TLSREAD", &lpfnTlsRead),
    LibraryEntry("TLSWRITE", &lpfnTlsWrite),         LibraryEntry("TLSPENDING", &lpfnTlsPending),
    LibraryEntry("TLSSHUTDOWN", &lpfnTlsShutdown),
};

const RUNTIMELIBRARY TlsDll = RuntimeLibrary("POSTTLS.DLL", TlsEntries, &TlsLibrary, &TlsBound);

// Puts what the socket has into the session's input; FALSE on a read error of the socket.
BOOL TakeFromSocket() {
    int count = lpfnRecv(NetPoll.socket, NetTls.raw, RawSize, 0);
    if (count == SOCKET_ERROR) return lpfnWSAGetLastError() == WSAEWOULDBLOCK;
    if (count > RawSize) count = RawSize;
    if (count > 0 && !lpfnTlsFeed(NetTls.raw, count)) return FALSE;
    return TRUE;
}

// What the session has decrypted or buffered, and what waits in its input unread, no longer
// shows on the socket: another read event is posted for it.
void PostPendingRead() {
    if (lpfnTlsPending())
        PostMessage(MainWindow, WM_SOCKET_EVENT, NetPoll.socket, WSAMAKESELECTREPLY(FD_READ, 0));
}

} // namespace

void ResetTls() {
    if (NetTls.active) lpfnTlsEnd();
    NetTls.active = 0;
    NetTls.handshaking = 0;
    NetTls.staged = 0;
    NetTls.stagePos = 0;
}

BOOL TlsInUse() {
    return NetTls.active;
}

BOOL TlsHandshaking() {
    return NetTls.active && NetTls.handshaking;
}

BOOL BeginTls(LPCSTR host) {
    ResetTls();
    if (!BindLibrary(&TlsDll)) return FALSE;
    if (!lpfnTlsBegin(host, NetPoll.port)) return FALSE;
    NetTls.active = 1;
    NetTls.handshaking = 1;
    LPCSTR failure = nullptr;
    // The first flight only writes; its answer comes with the next read event.
    return ContinueTls(&failure) >= 0;
}

int ContinueTls(LPCSTR* failure) {
    *failure = "TLS handshake failed";
    if (!NetTls.active) return -1;
    if (!TakeFromSocket()) return -1;
    int done = lpfnTlsHandshake(failure);
    // The alert that tells the server why also goes out on a failure.
    BOOL flushed = FlushTls();
    if (done == 1) {
        if (!flushed) return -1;
        NetTls.handshaking = 0;
        // Application data may have come with the last handshake bytes.
        PostPendingRead();
        return 1;
    }
    if (done == 0 && flushed) return 0;
    return -1;
}

int TlsReceive(LPSTR buffer, int size) {
    if (!NetTls.active || NetTls.handshaking) return -1;
    if (!TakeFromSocket()) return -1;
    int count = lpfnTlsRead(buffer, size);
    // Reading can make the session answer the server (a key update).
    if (!FlushTls()) return -1;
    // A read that then finds only part of a record posts nothing more.
    if (count > 0) PostPendingRead();
    return count;
}

BOOL TlsSend(LPCSTR bytes, int length) {
    if (!NetTls.active || NetTls.handshaking) return FALSE;
    if (length > 0 && !lpfnTlsWrite(bytes, length)) return FALSE;
    return FlushTls();
}

BOOL FlushTls() {
    if (!NetTls.active) return TRUE;
    for (;;) {
        if (NetTls.stagePos >= NetTls.staged) {
            NetTls.staged = 0;
            NetTls.stagePos = 0;
            int taken = lpfnTlsDrain(NetTls.stage, RawSize);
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
    if (!NetTls.active) return;
    if (!NetTls.handshaking && NetPoll.socket != INVALID_SOCKET) {
        lpfnTlsShutdown();
        FlushTls();
    }
    ResetTls();
}
