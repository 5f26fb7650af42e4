// The WinSock transport. Everything runs on the program's one thread; socket calls never block
// (WSAAsyncSelect and WSAAsyncGetHostByName deliver their results as messages to the main window).
// Every ending of a poll is CloseNetSocket followed by EndNetPoll. The host address found by the
// first successful look-up outlives the poll and is reused until ForgetHostAddress.
//
// The start-up does not yield in this library, so its time-out cannot interrupt it from outside;
// instead the time-out check marks the start-up as timed out when its ticks run past the limit
// (ticks arrive while a message box of the start-up is open), and the start-up is then undone as
// soon as it returns, with the same message as a failure.
#include "net/transport.h"

#include "common/bindlibrary.h"
#include "common/buffers.h"
#include "common/errorbox.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/settings.h"
#include "net/headerbuffer.h"
#include "net/imap4.h"
#include "net/pop3.h"
#include "net/tls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// No socket, no address known yet; everything else zero.
NETPOLL NetPoll = [] {
    NETPOLL initial{};
    initial.socket = INVALID_SOCKET;
    return initial;
}();

HINSTANCE WinSockLibrary = 0;
WORD WinSockBound = 0;
LPFN_WSASTARTUP lpfnWSAStartup = nullptr;
LPFN_WSACLEANUP lpfnWSACleanup = nullptr;
LPFN_WSAASYNCSELECT lpfnWSAAsyncSelect = nullptr;
LPFN_WSAASYNCGETHOSTBYNAME lpfnWSAAsyncGetHostByName = nullptr;
LPFN_WSACANCELBLOCKINGCALL lpfnWSACancelBlockingCall = nullptr;
LPFN_WSACANCELASYNCREQUEST lpfnWSACancelAsyncRequest = nullptr;
LPFN_WSAGETLASTERROR lpfnWSAGetLastError = nullptr;
LPFN_SETSOCKOPT lpfnSetSockOpt = nullptr;
LPFN_SOCKET lpfnSocket = nullptr;
LPFN_CLOSESOCKET lpfnCloseSocket = nullptr;
LPFN_SEND lpfnSend = nullptr;
LPFN_RECV lpfnRecv = nullptr;
LPFN_CONNECT lpfnConnect = nullptr;
LPFN_HTONS lpfnHtons = nullptr;
LPFN_INET_ADDR lpfnInetAddr = nullptr;

namespace {

const int StartupTickLimit = 120;
const int ConnectTickLimit = 60;
const int ConnectedTickLimit = 30;

WORD TimeoutCheckBusy = 0;
WORD StartupTimedOut = 0;

// The 15 entry points, resolved in this order.
const LIBRARYENTRY WinSockEntries[] = {
    LibraryEntry("WSAStartup", &lpfnWSAStartup),
    LibraryEntry("WSACleanup", &lpfnWSACleanup),
    LibraryEntry("WSAAsyncSelect", &lpfnWSAAsyncSelect),
    LibraryEntry("WSAAsyncGetHostByName", &lpfnWSAAsyncGetHostByName),
    LibraryEntry("WSACancelBlockingCall", &lpfnWSACancelBlockingCall),
    LibraryEntry("WSACancelAsyncRequest", &lpfnWSACancelAsyncRequest),
    LibraryEntry("WSAGetLastError", &lpfnWSAGetLastError),
    LibraryEntry("setsockopt", &lpfnSetSockOpt),
    LibraryEntry("socket", &lpfnSocket),
    LibraryEntry("closesocket", &lpfnCloseSocket),
    LibraryEntry("send", &lpfnSend),
    LibraryEntry("recv", &lpfnRecv),
    LibraryEntry("connect", &lpfnConnect),
    LibraryEntry("htons", &lpfnHtons),
    LibraryEntry("inet_addr", &lpfnInetAddr),
};

const RUNTIMELIBRARY WinSock =
    RuntimeLibrary("WINSOCK.DLL", WinSockEntries, &WinSockLibrary, &WinSockBound);

BOOL StartWinSock() {
    if (!BindLibrary(&WinSock)) return FALSE;
    WSADATA data;
    std::memset(&data, 0, sizeof data);
    if (lpfnWSAStartup(0x0101, &data) != 0) {
        ErrorBox("Couldn't start WinSock");
        return FALSE;
    }
    int major = LOBYTE(data.wVersion);
    int minor = HIBYTE(data.wVersion);
    if (major < 1 || (major == 1 && minor < 1)) {
        ErrorBox("Invalid WinSock version");
        lpfnWSACleanup();
        return FALSE;
    }
    return TRUE;
}

// The accepted part of a send: takes it off the unsent bytes.
void TakeSent(int accepted) {
    if (accepted > NetPoll.unsent) accepted = NetPoll.unsent;
    NetPoll.unsent = static_cast<WORD>(NetPoll.unsent - accepted);
    NetPoll.unsentPos = static_cast<WORD>(NetPoll.unsentPos + accepted);
}

// One send of the unsent bytes; FALSE when a write error has ended the poll.
BOOL SendUnsent() {
    int sent =
        lpfnSend(NetPoll.socket, NetPoll.commandBuffer + NetPoll.unsentPos, NetPoll.unsent, 0);
    if (sent == SOCKET_ERROR) {
        if (lpfnWSAGetLastError() == WSAEWOULDBLOCK) return TRUE;
        CloseNetSocket();
        NetErrorBox("Socket write error");
        EndNetPoll();
        return FALSE;
    }
    TakeSent(sent);
    return TRUE;
}

void FailPoll(LPCSTR text) {
    CloseNetSocket();
    // The time-outs go on ticking while the box is open; the poll they would end is over.
    NetPoll.connecting = 0;
    NetPoll.connected = 0;
    NetErrorBox(text);
    EndNetPoll();
}

// Splits the mail host into NetPoll.hostName and NetPoll.port. FALSE when a ":PORT" is given
// that names no port.
BOOL TakeMailHost() {
    lstrcpyn(NetPoll.hostName, Settings.MailHostExpanded, sizeof NetPoll.hostName);
    BOOL imap = Settings.MessageSource == SourceImap4;
    if (Settings.Security == SecurityTls)
        NetPoll.port = imap ? IMAP4_TLS_PORT : POP3_TLS_PORT;
    else
        NetPoll.port = imap ? IMAP4_PORT : POP3_PORT;
    LPSTR colon = std::strrchr(NetPoll.hostName, ':');
    if (colon == nullptr) return TRUE;
    *colon = 0;
    DWORD port = 0;
    LPCSTR digit = colon + 1;
    if (*digit == 0) return FALSE;
    for (; *digit != 0; ++digit) {
        if (*digit < '0' || *digit > '9') return FALSE;
        port = port * 10 + static_cast<DWORD>(*digit - '0');
        if (port > 65535) return FALSE;
    }
    if (port == 0) return FALSE;
    NetPoll.port = static_cast<WORD>(port);
    return TRUE;
}

// The session is up and the server's certificate has passed: a connection that is secure from
// its first byte now waits for the greeting, a STARTTLS connection goes on with the login.
void OnConnectionSecured() {
    NetPoll.idleTicks = 0;
    if (NetPoll.connecting) {
        NetPoll.connecting = 0;
        NetPoll.connected = 1;
    } else if (Settings.MessageSource == SourceImap4) {
        ImapSecured();
    } else {
        Pop3Secured();
    }
}

void HandshakeStep() {
    NetPoll.idleTicks = 0;
    LPCSTR failure = nullptr;
    int state = ContinueTls(&failure);
    if (state < 0)
        FailPoll(failure);
    else if (state > 0)
        OnConnectionSecured();
}

} // namespace

void StartNetPoll() {
    if (NetBusy) return;
    NetPoll.lookupHandle = 0;
    NetPoll.socket = INVALID_SOCKET;
    NetPoll.connected = 0;
    NetPoll.connecting = 0;
    EnablePollNow(FALSE);
    NetPoll.idleTicks = 0;
    NetBusy = 1;
    NetPoll.startingUp = 1;
    StartupTimedOut = 0;
    BOOL started = StartWinSock();
    if (started && StartupTimedOut) lpfnWSACleanup();
    if (!started || StartupTimedOut) {
        NetBusy = 0;
        NetPoll.startingUp = 0;
        StartupTimedOut = 0;
        ErrorBox("Error or timeout initializing WinSock");
        EnablePollNow(TRUE);
        return;
    }
    NetPoll.startingUp = 0;

    if (!TakeMailHost()) {
        FailPoll("Invalid port in mail host");
        return;
    }
    if (NetPoll.hostAddress == 0) {
        DWORD address = lpfnInetAddr(NetPoll.hostName);
        if (address != 0 && address != INADDR_NONE) {
            NetPoll.hostAddress = address;
        } else {
            NetPoll.lookupHandle =
                lpfnWSAAsyncGetHostByName(MainWindow, WM_HOST_FOUND, NetPoll.hostName,
                                          NetPoll.hostEntry, sizeof NetPoll.hostEntry);
            if (NetPoll.lookupHandle == 0) FailPoll("Error in getHostByName()");
            return;
        }
    }
    PostMessage(MainWindow, WM_HOST_READY, 0, 0);
}

BOOL CheckNetTimeouts() {
    if (TimeoutCheckBusy) return FALSE;
    TimeoutCheckBusy = 1;
    BOOL ended = FALSE;
    if (NetBusy && NetPoll.startingUp) {
        if (NetPoll.idleTicks > StartupTickLimit)
            StartupTimedOut = 1;
        else
            ++NetPoll.idleTicks;
    } else if (NetBusy && NetPoll.connecting) {
        if (NetPoll.idleTicks > ConnectTickLimit) {
            NetPoll.connecting = 0;
            FailPoll("Time out connecting to POP3/IMAP server");
            ended = TRUE;
        } else {
            ++NetPoll.idleTicks;
        }
    } else if (NetBusy && NetPoll.connected) {
        if (NetPoll.idleTicks > ConnectedTickLimit) {
            SendLogout();
            FailPoll("Time out on POP3/IMAP server");
            ended = TRUE;
        } else {
            ++NetPoll.idleTicks;
        }
    }
    TimeoutCheckBusy = 0;
    return ended;
}

void OnHostLookupDone(WORD error) {
    // A look-up that was given up (the poll aborted) may still report.
    if (!NetBusy || NetPoll.lookupHandle == 0) return;
    if (error != 0) {
        NetPoll.lookupHandle = 0;
        FailPoll("Error getting host IP address");
        return;
    }
    const HOSTENT* entry = reinterpret_cast<const HOSTENT*>(NetPoll.hostEntry);
    // A host entry without an address is as good as a failed look-up.
    if (entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) {
        NetPoll.lookupHandle = 0;
        FailPoll("Error getting host IP address");
        return;
    }
    std::memcpy(&NetPoll.hostAddress, entry->h_addr_list[0], 4);
    OnAddressReady();
}

void OnAddressReady() {
    // A poll aborted after the address was announced no longer connects.
    if (!NetBusy || NetPoll.socket != INVALID_SOCKET) return;
    NetPoll.lookupHandle = 0;
    NetPoll.socket = lpfnSocket(AF_INET, SOCK_STREAM, 0);
    if (NetPoll.socket == INVALID_SOCKET) {
        CloseNetSocket();
        ErrorBox("Could not create socket");
        EndNetPoll();
        return;
    }
    LINGER hard = {1, 0};
    lpfnSetSockOpt(NetPoll.socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                   sizeof hard);
    SOCKADDR_IN address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = lpfnHtons(NetPoll.port);
    address.sin_addr.s_addr = NetPoll.hostAddress;
    if (!ArmEvents(FD_CONNECT) ||
        (lpfnConnect(NetPoll.socket, reinterpret_cast<const SOCKADDR*>(&address), sizeof address) ==
             SOCKET_ERROR &&
         lpfnWSAGetLastError() != WSAEWOULDBLOCK)) {
        FailPoll("Error connecting to POP3/IMAP server");
        return;
    }
    NetPoll.idleTicks = 0;
    NetPoll.connecting = 1;
}

void OnSocketEvent(WORD event, WORD error) {
    // Events of a connection that has been closed can still be queued.
    if (!NetBusy || NetPoll.socket == INVALID_SOCKET) return;
    if (error != 0) {
        SendLogout();
        FailPoll("WinSock error");
        return;
    }
    switch (event) {
    case FD_CONNECT:
        if (!ArmEvents(NET_EVENTS_ALL)) {
            FailPoll("Socket connect error");
            return;
        }
        NetPoll.idleTicks = 0;
        Pop3Client.state = Pop3Greeting;
        ImapClient.state = ImapGreeting;
        // Secure from the first byte: the connection counts as connecting until the handshake
        // has passed, and its time-out holds meanwhile.
        if (Settings.Security == SecurityTls) {
            if (!BeginTls(NetPoll.hostName)) FailPoll("TLS handshake failed");
            return;
        }
        NetPoll.connecting = 0;
        NetPoll.connected = 1;
        break;
    case FD_READ:
        if (TlsHandshaking()) {
            HandshakeStep();
            return;
        }
        NetPoll.idleTicks = 0;
        if (Settings.MessageSource == SourceImap4)
            ImapStep();
        else
            Pop3Step();
        break;
    case FD_WRITE:
        if (TlsInUse()) {
            NetPoll.idleTicks = 0;
            if (!FlushTls()) FailPoll("Socket write error");
        } else if (NetPoll.unsent > 0) {
            NetPoll.idleTicks = 0;
            SendUnsent();
        }
        break;
    case FD_CLOSE:
        // A server that hangs up in the middle of the handshake has refused the session.
        if (TlsHandshaking()) {
            FailPoll("TLS handshake failed");
            return;
        }
        CloseNetSocket();
        EndNetPoll();
        break;
    default: break;
    }
}

void SendCommand() {
    if (!NetPoll.connected || NetPoll.socket == INVALID_SOCKET) return;
    // Nothing goes out in the clear once a session is asked for, and nothing into a session
    // whose peer has not yet passed its checks.
    if (TlsHandshaking()) return;
    if (TlsInUse()) {
        if (!TlsSend(NetPoll.commandBuffer, lstrlen(NetPoll.commandBuffer))) {
            CloseNetSocket();
            NetErrorBox("Socket write error");
            EndNetPoll();
        }
        return;
    }
    NetPoll.unsent = static_cast<WORD>(std::strlen(NetPoll.commandBuffer));
    NetPoll.unsentPos = 0;
    SendUnsent();
}

BOOL ReadSocket() {
    if (!NetPoll.connected || NetPoll.socket == INVALID_SOCKET) return FALSE;
    if (TlsInUse()) {
        int plain = TlsReceive(SocketBuffer, SOCKET_BUFFER_SIZE);
        if (plain < 0) {
            FailPoll("Socket read error");
            return FALSE;
        }
        NetPoll.received = static_cast<WORD>(plain);
        return TRUE;
    }
    int count = lpfnRecv(NetPoll.socket, SocketBuffer, SOCKET_BUFFER_SIZE, 0);
    if (count == SOCKET_ERROR) {
        if (lpfnWSAGetLastError() == WSAEWOULDBLOCK) {
            NetPoll.received = 0;
            return TRUE;
        }
        FailPoll("Socket read error");
        return FALSE;
    }
    // A library answering more than it was given room for is not believed past the buffer.
    if (count < 0) count = 0;
    if (count > SOCKET_BUFFER_SIZE) count = SOCKET_BUFFER_SIZE;
    NetPoll.received = static_cast<WORD>(count);
    return TRUE;
}

BOOL ArmEvents(LONG mask) {
    if (NetPoll.socket == INVALID_SOCKET) return FALSE;
    return lpfnWSAAsyncSelect(NetPoll.socket, MainWindow, WM_SOCKET_EVENT, mask) != SOCKET_ERROR;
}

void SendLogout() {
    ArmEvents(NET_EVENTS_NONE);
    lstrcpy(NetPoll.commandBuffer,
            Settings.MessageSource == SourceImap4 ? "Z9999 LOGOUT\r\n" : "QUIT\r\n");
    SendCommand();
}

BOOL FormatCommand(LPCSTR format, ...) {
    char text[COMMAND_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0 || length >= COMMAND_BUFFER_SIZE) return FALSE;
    std::memcpy(NetPoll.commandBuffer, text, static_cast<size_t>(length) + 1);
    return TRUE;
}

void FailWithLogout(LPCSTR text) {
    SendLogout();
    FailPoll(text);
}

void StartTlsOnConnection() {
    NetPoll.idleTicks = 0;
    if (!BeginTls(NetPoll.hostName) || !ArmEvents(NET_EVENTS_ALL)) FailPoll("TLS handshake failed");
}

BOOL FitsOneCommandLine(LPCSTR text) {
    for (; *text != 0; ++text)
        if (*text == '\r' || *text == '\n') return FALSE;
    return TRUE;
}

void AppendHeaderBlock() {
    AppendHeaderBytes(SocketBuffer, NetPoll.received);
}

void FinishNetPoll(int count, BOOL newMail) {
    CloseNetSocket();
    // A server can make the counts disagree (more seen marks than messages); no poll has fewer
    // than no messages.
    if (count < 0) count = 0;
    EndMessagePoll(count - 1, newMail, &NetBusy);
    EndNetPoll();
}

void CloseNetSocket() {
    if (!NetBusy) return;
    EndTls();
    if (NetPoll.socket != INVALID_SOCKET) {
        ArmEvents(NET_EVENTS_NONE);
        lpfnCloseSocket(NetPoll.socket);
        NetPoll.socket = INVALID_SOCKET;
    }
    lpfnWSACleanup();
}

void EndNetPoll() {
    NetPoll.connected = 0;
    NetPoll.connecting = 0;
    NetPoll.unsent = 0;
    NetBusy = 0;
    EnablePollNow(TRUE);
}

void AbortNetPoll() {
    if (!WinSockBound) return;
    lpfnWSACancelBlockingCall();
    if (NetPoll.lookupHandle != 0) {
        lpfnWSACancelAsyncRequest(NetPoll.lookupHandle);
        NetPoll.lookupHandle = 0;
    }
    if (NetPoll.socket != INVALID_SOCKET) SendLogout();
    CloseNetSocket();
    EndNetPoll();
}

void FreeWinSockLibrary() {
    UnbindLibrary(&WinSock);
}

void ResetNetPoll() {
    ResetTls();
    NetPoll = NETPOLL{};
    NetPoll.socket = INVALID_SOCKET;
    TimeoutCheckBusy = 0;
    StartupTimedOut = 0;
}

void ForgetHostAddress() {
    NetPoll.hostAddress = 0;
}
