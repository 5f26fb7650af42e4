// The driver of the network clients' fuzz targets: over a stand-in WinSock, the poll is started
// and connected on a main window as the program's own, and each read event hands the client the
// next piece of the server's bytes, as the transport's read does. The first byte chooses the
// unread filter, the second how many read lengths follow, those bytes give the length of each
// read in turn (0 for a full socket buffer), and the rest is what the server sends. The bytes
// past what a read received are poisoned, so that a look past them is reported.
//
// A secured run first completes a TLS handshake with an in-memory server (net_tls_peer.h) and
// then has that server send each read's bytes as a record of their own, so the same streams go
// through the transport's TLS path; there the socket buffer is filled by the decryption, which
// writes no further than the count it answers, so its poisoning is left out.
#pragma once

#include <windows.h>

#include <win16/resource.h>

#include "app/allocbuffers.h"
#include "app/mailstate.h"
#include "app/mainwindow.h"
#include "app/pollwait.h"
#include "app/programstate.h"
#include "app/winmain.h"
#include "common/buffers.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "journal_warmup.h"
#include "kernel/boot.h"
#include "kernel/kernel_internal.h"
#include "mail/headerlist.h"
#include "net/headerbuffer.h"
#include "net/imap4.h"
#include "net/pop3.h"
#include "net/transport.h"
#include "net_tls_peer.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The server's bytes of the run, and how much of them each read hands out.
struct Feed {
    const uint8_t* bytes = nullptr;
    size_t left = 0;
    int next = 0; // bytes the coming read hands out
} Server;

bool Secured = false; // the socket carries the in-memory TLS server's bytes

void UnpoisonSocketBuffer() {
    ASAN_UNPOISON_MEMORY_REGION(SocketBuffer, SOCKET_BUFFER_SIZE);
}

int PASCAL Startup(WORD, LPWSADATA data) {
    data->wVersion = 0x0101;
    return 0;
}
int PASCAL Succeed() {
    return 0;
}
int PASCAL AsyncSelect(SOCKET, HWND, UINT, LONG) {
    return 0;
}
HANDLE PASCAL AsyncGetHostByName(HWND, UINT, const char*, char*, int) {
    return 7;
}
int PASCAL CancelAsyncRequest(HANDLE) {
    return 0;
}
int LastError = 0;
int PASCAL GetLastError() {
    return LastError;
}
int PASCAL SetSockOpt(SOCKET, int, int, const char*, int) {
    return 0;
}
SOCKET PASCAL Socket(int, int, int) {
    return 3;
}
int PASCAL CloseSocket(SOCKET) {
    return 0;
}
int PASCAL Send(SOCKET, const char* bytes, int length, int) {
    if (Secured) tls_peer::FromClient(bytes, length);
    return length;
}
int PASCAL Recv(SOCKET, char* buffer, int length, int) {
    if (Secured) {
        int count = tls_peer::ToClient(buffer, length);
        if (count > 0) return count;
        LastError = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    if (Server.left == 0 || Server.next <= 0) {
        LastError = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    int count = std::min({length, Server.next, static_cast<int>(Server.left)});
    ASAN_UNPOISON_MEMORY_REGION(buffer, static_cast<size_t>(length));
    std::memcpy(buffer, Server.bytes, static_cast<size_t>(count));
    ASAN_POISON_MEMORY_REGION(buffer + count, static_cast<size_t>(length - count));
    Server.bytes += count;
    Server.left -= static_cast<size_t>(count);
    Server.next = 0;
    return count;
}
int PASCAL Connect(SOCKET, const sockaddr*, int) {
    LastError = WSAEWOULDBLOCK;
    return SOCKET_ERROR;
}
u_short PASCAL Htons(u_short value) {
    return static_cast<u_short>((value << 8) | (value >> 8));
}
DWORD PASCAL InetAddr(const char*) {
    return 0x0100007F;
}

void BindFakeWinSock() {
    WinSockBound = 1;
    lpfnWSAStartup = Startup;
    lpfnWSACleanup = Succeed;
    lpfnWSAAsyncSelect = AsyncSelect;
    lpfnWSAAsyncGetHostByName = AsyncGetHostByName;
    lpfnWSACancelBlockingCall = Succeed;
    lpfnWSACancelAsyncRequest = CancelAsyncRequest;
    lpfnWSAGetLastError = GetLastError;
    lpfnSetSockOpt = SetSockOpt;
    lpfnSocket = Socket;
    lpfnCloseSocket = CloseSocket;
    lpfnSend = Send;
    lpfnRecv = Recv;
    lpfnConnect = Connect;
    lpfnHtons = Htons;
    lpfnInetAddr = InetAddr;
}

// What the poll left queued for the main window (the address announcement among it). Every
// message is asked for by its range rather than with no filter: a look without a filter that
// finds the queue empty also re-arms the layer's wake-up alarm for an idle program (a call into
// its thread), which nothing here waits for.
void DrainQueue() {
    MSG msg{};
    while (PeekMessage(&msg, 0, 0, 0xFFFF, PM_REMOVE)) DispatchMessage(&msg);
}

// The read events that the TLS path posts for the bytes it has decrypted and not handed out,
// delivered as the main window would deliver them.
void DeliverPostedReads() {
    MSG msg{};
    while (NetBusy && PeekMessage(&msg, MainWindow, WM_SOCKET_EVENT, WM_SOCKET_EVENT, PM_REMOVE))
        OnSocketEvent(WSAGETSELECTEVENT(msg.lParam), WSAGETSELECTERROR(msg.lParam));
}

} // namespace

// The layer's fonts (the main window's system font) load fontconfig's configuration once, and
// fontconfig keeps it where the leak checker cannot see it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("POSTLET_DISPLAY", "headless", 1);
    // The TLS targets' client binds POSTTLS.DLL, which the build puts beside the targets.
    std::error_code noSelf;
    auto self = std::filesystem::read_symlink("/proc/self/exe", noSelf);
    if (!noSelf) setenv("POSTLET_PATH", self.parent_path().c_str(), 1);
    win16::StartHostServices();
    ResetProgramState();
    if (AllocateBuffers() != BuffersReady) std::abort();
    ProgramInstance = win16::kernel::ProgramInstance();
    RegisterResources(ProgramInstance, ProgramResources);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = ProgramInstance;
    wc.lpszClassName = "PostletFuzzMain";
    RegisterClass(&wc);
    MainWindow =
        CreateWindow("PostletFuzzMain", "Postlet", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                     100, 100, 300, 200, 0, 0, ProgramInstance, nullptr);
    if (MainWindow == 0) std::abort();
    AppendCommands();
    PollWaitThunk = POLLWAITDLGPROC;
    tls_peer::Initialize();
    journal_warmup::FillKeptLines();
    return 0;
}

// One run of the client of `source` over the input, in the clear or over TLS.
inline int FuzzNetClient(const uint8_t* data, size_t size, BYTE source, bool secured = false) {
    if (size < 3) return 0;
    BYTE options = data[0];
    size_t lengthCount = static_cast<size_t>(data[1] % 32) + 1;
    if (size < 2 + lengthCount) return 0;
    const uint8_t* lengths = data + 2;
    Server.bytes = data + 2 + lengthCount;
    Server.left = size - 2 - lengthCount;
    Server.next = 0;

    ResetProgramState();
    Settings.PollInterval = 5;
    Settings.SoundOption = SoundBeep;
    Settings.MessageSource = source;
    Settings.UnreadOnly = (options & 1) ? 1 : 0;
    Settings.NetErrors = 1;
    lstrcpy(Settings.LoginExpanded, "ann");
    lstrcpy(Settings.Password, "secret word");
    lstrcpy(Settings.MailHostExpanded, "127.0.0.1");
    lstrcpy(Settings.IMAPMailBoxExpanded, "INBOX");
    Settings.Security = secured ? SecurityTls : SecurityNone;
    ResetHeaderBlock();
    BindFakeWinSock();
    Secured = secured;
    if (secured) tls_peer::Begin();

    StartNetPoll();
    if (NetBusy != 1) std::abort();
    OnAddressReady();
    OnSocketEvent(FD_CONNECT, 0);
    // A server that answers every flight: the handshake ends within a few rounds, verified.
    for (int round = 0; secured && !NetPoll.connected && NetBusy && round < 8; ++round) {
        tls_peer::Serve();
        OnSocketEvent(FD_READ, 0);
    }
    if (NetPoll.connected != 1) std::abort();
    // The server's answer to the client's last flight (its ticket) comes as a read event of its
    // own when the run sends nothing more, as it would come to the program: the session is then
    // kept, and the next run resumes it rather than making a full handshake.
    if (secured && Server.left == 0) {
        tls_peer::Serve();
        OnSocketEvent(FD_READ, 0);
    }
    for (size_t read = 0; NetBusy && Server.left > 0; ++read) {
        BYTE length = lengths[read % lengthCount];
        Server.next = length == 0 ? SOCKET_BUFFER_SIZE : length;
        if (secured) {
            int count = std::min(Server.next, static_cast<int>(Server.left));
            tls_peer::SendRecord(Server.bytes, count);
            Server.bytes += count;
            Server.left -= static_cast<size_t>(count);
        }
        OnSocketEvent(FD_READ, 0);
        if (NetPoll.received > SOCKET_BUFFER_SIZE) std::abort();
        if (secured) {
            DeliverPostedReads();
            tls_peer::Serve();
        }
    }
    if (HeaderList.count < 0 || HeaderList.count > HEADER_CAPACITY) std::abort();

    if (NetBusy) AbortNetPoll();
    if (NetBusy) std::abort();
    if (secured) tls_peer::End();
    Secured = false;
    UnpoisonSocketBuffer();
    ReleaseHeaderBlock();
    ResetMailState();
    DrainQueue();
    return 0;
}
