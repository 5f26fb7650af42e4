// WINSOCK.DLL's start-up and its small services: WSAStartup and WSACleanup, the last error,
// byte order, inet_addr, the mapping of host errors to WinSock's, and the export table through
// which GetProcAddress finds every entry point by its WinSock name and ordinal.
#include "winsock_internal.h"

#include <win16dll.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace win16::winsock {

// The one instance, built on the first call and shared by the socket, look-up and start-up code
// alike, so a reference taken from it stays good for the rest of the run.
WinsockState& State() {
    static WinsockState state;
    return state;
}

// Answering SOCKET_ERROR lets a caller record and return in one statement. The successful paths in
// this file leave lastError alone, so it means something only straight after a failure.
int Fail(int error) {
    State().lastError = error;
    return SOCKET_ERROR;
}

// EWOULDBLOCK has no case because on many hosts it equals EAGAIN and would be a duplicate label;
// ReceiveSocket turns it into EAGAIN first. An unlisted errno becomes WSAENETDOWN, so that a
// failure can never come out as 0.
int ErrorFromErrno(int error) {
    switch (error) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE:
    case ECONNRESET: return WSAECONNRESET;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAENETDOWN;
    }
}

// Works the answer out afresh from the tables instead of counting, so it must be called after any
// change to them. A connected socket counts even when idle, until its FD_CLOSE has been posted.
void UpdateNetworkPending() {
    auto& state = State();
    bool pending = !state.lookups.empty();
    for (SOCKET handle : state.live) {
        const Socket* socket = state.sockets.Get(handle);
        if (socket != nullptr &&
            (socket->connecting || (socket->connected && !socket->closeReported)))
            pending = true;
    }
    service::SetNetworkPending(pending);
}

// Failures are returned directly and not through Fail, so lastError stays as it was. Only a
// successful call raises the count, and each one needs its own WSACleanup.
int PASCAL WSAStartup(WORD versionRequested, LPWSADATA data) {
    // A 1.1 library serves requests for 1.0 and anything newer at 1.1.
    BYTE major = LOBYTE(versionRequested);
    BYTE minor = HIBYTE(versionRequested);
    if (major == 0) return WSAVERNOTSUPPORTED;
    if (data == nullptr) return WSAEFAULT;
    // The major version is in the low byte: a request for 1.0 is 0x0001 and is answered in kind,
    // while 2.0 (0x0002) gets 0x0101.
    WORD version = (major == 1 && minor == 0) ? 0x0001 : 0x0101;
    std::memset(data, 0, sizeof *data);
    data->wVersion = version;
    data->wHighVersion = 0x0101;
    std::snprintf(data->szDescription, sizeof data->szDescription,
                  "Postlet WinSock 1.1 over the host's TCP/IP");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus,
                  "Running; stream sockets only");
    // The same limit at which OpenSocket answers WSAEMFILE.
    data->iMaxSockets = kMaxSockets;
    data->iMaxUdpDg = 0; // no datagram sockets are offered
    data->lpVendorInfo = nullptr;
    ++State().startups;
    return 0;
}

int PASCAL WSACleanup() {
    auto& state = State();
    if (state.startups == 0) return Fail(WSANOTINITIALISED);
    // The count is already 0 while the sockets are closed, which works because Discard, unlike
    // Find, does not check it. The pending state comes last, since it depends on both the sockets
    // and the look-ups.
    if (--state.startups == 0) {
        CloseAllSockets();
        DropAllLookups();
        UpdateNetworkPending();
    }
    return 0;
}

// Needs no start-up, so a program can still read the WSANOTINITIALISED that an early call left.
int PASCAL WSAGetLastError() {
    return State().lastError;
}

int PASCAL WSACancelBlockingCall() {
    // No call of this library ever blocks, so there is never one to cancel.
    return Fail(WSAEINVAL);
}

u_short PASCAL HostToNetShort(u_short value) {
    // The shift is done in int, and the cast drops what spills above 16 bits: port 110, 0x006E,
    // becomes 0x6E00.
    return std::endian::native == std::endian::big ? value
                                                   : static_cast<u_short>(value << 8 | value >> 8);
}

u_short PASCAL NetToHostShort(u_short value) {
    // Swapping two bytes is its own inverse, so one routine serves both directions.
    return HostToNetShort(value);
}

DWORD PASCAL HostToNetLong(DWORD value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    // On a little-endian host 0x7F000001 becomes 0x0100007F.
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

DWORD PASCAL NetToHostLong(DWORD value) {
    return HostToNetLong(value);
}

namespace {

// One number of a dotted address: decimal, octal with a leading 0, hexadecimal with 0x.
bool ParsePart(const char*& text, uint64_t& value) {
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
        if (!std::isxdigit(static_cast<unsigned char>(*text))) return false;
    } else if (text[0] == '0') {
        // The 0 is not skipped, so that a lone "0" still has a digit to read.
        base = 8;
    }
    if (!std::isxdigit(static_cast<unsigned char>(*text))) return false;
    value = 0;
    for (;; ++text) {
        auto c = static_cast<unsigned char>(*text);
        int digit = std::isdigit(c) ? c - '0' : std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1;
        // Stopping is not a failure: text is left at the first character that does not fit. "08"
        // yields 0 and stops at the 8, which InetAddr then refuses.
        if (digit < 0 || digit >= base) break;
        value = value * base + static_cast<uint64_t>(digit);
        // Checked after every digit, so a long run of digits cannot overflow the 64-bit value.
        if (value > 0xFFFFFFFFu) return false;
    }
    return true;
}

} // namespace

// The forms a.b.c.d, a.b.c (c fills 16 bits), a.b (b fills 24 bits) and a (32 bits); anything
// else, trailing white space aside, is INADDR_NONE.
DWORD PASCAL InetAddr(const char* text) {
    if (text == nullptr) return INADDR_NONE;
    uint64_t parts[4] = {};
    int count = 0;
    for (;;) {
        // The count is tested first, so a fifth part never writes past the array. A trailing dot,
        // as in "1.2.", fails here because no digit follows it.
        if (count == 4 || !ParsePart(text, parts[count])) return INADDR_NONE;
        ++count;
        if (*text != '.') break;
        ++text;
    }
    while (*text == ' ' || *text == '\t') ++text;
    if (*text != '\0') return INADDR_NONE;
    uint64_t address = 0;
    // The last part fills whatever bytes the others leave: 0xFFFFFFFF when alone, 0xFF as the
    // fourth.
    uint64_t lastLimit = 0xFFFFFFFFu >> (8 * (count - 1));
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 0xFF) return INADDR_NONE;
        // The leading parts go in from the top byte down: "10.1.2" gives 0x0A000000, then
        // 0x0A010000, and with the last part 0x0A010002, which is 10.1.0.2.
        address |= parts[i] << (24 - 8 * i);
    }
    if (parts[count - 1] > lastLimit) return INADDR_NONE;
    address |= parts[count - 1];
    return HostToNetLong(static_cast<DWORD>(address));
}

} // namespace win16::winsock

using namespace win16::winsock;

// The ordinals are WinSock 1.1's.
WIN16_EXPORTS = {
    WIN16_EXPORT("closesocket", 3, CloseSocket),
    WIN16_EXPORT("connect", 4, ConnectSocket),
    WIN16_EXPORT("htonl", 8, HostToNetLong),
    WIN16_EXPORT("htons", 9, HostToNetShort),
    WIN16_EXPORT("inet_addr", 10, InetAddr),
    WIN16_EXPORT("ntohl", 14, NetToHostLong),
    WIN16_EXPORT("ntohs", 15, NetToHostShort),
    WIN16_EXPORT("recv", 16, ReceiveSocket),
    WIN16_EXPORT("send", 19, SendSocket),
    WIN16_EXPORT("setsockopt", 21, SetSocketOption),
    WIN16_EXPORT("socket", 23, OpenSocket),
    WIN16_EXPORT("WSAAsyncSelect", 101, WSAAsyncSelect),
    WIN16_EXPORT("WSAAsyncGetHostByName", 103, WSAAsyncGetHostByName),
    WIN16_EXPORT("WSACancelAsyncRequest", 108, WSACancelAsyncRequest),
    WIN16_EXPORT("WSAGetLastError", 111, WSAGetLastError),
    WIN16_EXPORT("WSACancelBlockingCall", 113, WSACancelBlockingCall),
    WIN16_EXPORT("WSAStartup", 115, WSAStartup),
    WIN16_EXPORT("WSACleanup", 116, WSACleanup),
    WIN16_EXPORTS_END,
};
