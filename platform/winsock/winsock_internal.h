// The state of WINSOCK.DLL, kept in one place: the start-up count, the last error of the one
// task, the socket table and the host look-ups in flight; and the entry points that the export
// table names.
#pragma once

#include <winsock.h>

#include <win16/dllservice.h>

#include "host_tcp.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace win16::winsock {

// One socket: its host descriptor, what WSAAsyncSelect asked for, and the re-enabling state of
// the notifications.
struct Socket {
    int fd = -1;
    HWND hwnd = 0;
    UINT message = 0;
    LONG events = 0;
    int waitId = 0; // the event loop's watch, 0 when none
    bool watchRead = false;
    bool watchWrite = false;
    bool connectIssued = false; // a connect was asked for: its close is journaled
    bool connecting = false;
    bool connected = false;
    bool connectOwed = false; // FD_CONNECT not yet posted
    int connectError = 0;
    bool writeOwed = false; // FD_WRITE to post once the socket can take more
    bool readHeld = false;  // data is waiting: look again only after recv or WSAAsyncSelect
    bool closeOwed = false; // FD_CLOSE not yet posted
    int closeError = 0;
    bool closeReported = false;
};

// What a worker thread hands back to the main thread.
struct LookupResult {
    HANDLE handle = 0;
    uint64_t serial = 0;
    host::Resolved resolved;
};

struct LookupChannel {
    host::WakePipe pipe;
    std::mutex mutex;
    std::deque<LookupResult> done;
};

struct PendingLookup {
    uint64_t serial = 0;
    HWND hwnd = 0;
    UINT message = 0;
    char* buffer = nullptr;
    int size = 0;
};

struct WinsockState {
    int startups = 0;
    int lastError = 0;
    HandleTable<Socket> sockets;
    std::vector<SOCKET> live; // every open socket, oldest first
    std::map<HANDLE, PendingLookup> lookups;
    uint64_t nextSerial = 1;
    HANDLE nextLookup = 1;
    std::shared_ptr<LookupChannel> channel; // created with the first look-up
    int channelWait = 0;
};

WinsockState& State();

// Sets the last error and answers SOCKET_ERROR, the way every failing call ends.
int Fail(int error);
// The WinSock error for a host errno value.
int ErrorFromErrno(int error);
// Tells the event loop whether a connect, a look-up or a live connection is outstanding.
void UpdateNetworkPending();
// Ends every socket and look-up (the last WSACleanup).
void CloseAllSockets();
void DropAllLookups();

constexpr int kMaxSockets = 256;

int PASCAL WSAStartup(WORD versionRequested, LPWSADATA data);
int PASCAL WSACleanup();
int PASCAL WSAGetLastError();
int PASCAL WSACancelBlockingCall();
u_short PASCAL HostToNetShort(u_short value);
u_short PASCAL NetToHostShort(u_short value);
DWORD PASCAL HostToNetLong(DWORD value);
DWORD PASCAL NetToHostLong(DWORD value);
DWORD PASCAL InetAddr(const char* text);

SOCKET PASCAL OpenSocket(int family, int type, int protocol);
int PASCAL CloseSocket(SOCKET s);
int PASCAL ConnectSocket(SOCKET s, const struct sockaddr* name, int size);
int PASCAL SendSocket(SOCKET s, const char* data, int size, int flags);
int PASCAL ReceiveSocket(SOCKET s, char* data, int size, int flags);
int PASCAL SetSocketOption(SOCKET s, int level, int option, const char* value, int size);
int PASCAL WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, LONG events);

HANDLE PASCAL WSAAsyncGetHostByName(HWND hwnd, UINT message, const char* name, char* buffer,
                                    int size);
int PASCAL WSACancelAsyncRequest(HANDLE request);

} // namespace win16::winsock
