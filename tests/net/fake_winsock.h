// A stand-in for WINSOCK.DLL's entry points inside the test process: the transport's bound
// procedure pointers are pointed at it, reads hand out the server replies that a test queues, and
// every byte the program sends is recorded. No socket is opened.
#pragma once

#include "net/transport.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

struct FakeWinSock {
    std::deque<std::string> replies; // one element per recv call
    std::string sent;                // every byte accepted by send
    int sendLimit = 4096;            // bytes a send accepts at most
    bool sendWouldBlock = false;
    bool recvFails = false;
    int lastError = 0;
    int cleanups = 0;
    int startups = 0;
    int closes = 0;
    WORD version = 0x0101;
    DWORD inetAddress = 0x0100007F;
    // One-second ticks that reach the program while WSAStartup runs, as they would through a
    // start-up that yields to the message loop.
    int ticksDuringStartup = 0;
    std::vector<LONG> masks; // every WSAAsyncSelect mask

    // Installs the fake as the bound library, with a fresh state.
    static FakeWinSock& Install();
    static FakeWinSock& Get();
    // The commands sent, one a line (CR LF removed).
    std::vector<std::string> Commands() const;
};

namespace fake_winsock {

inline FakeWinSock State;

inline int PASCAL Startup(WORD, LPWSADATA data) {
    ++State.startups;
    for (int tick = 0; tick < State.ticksDuringStartup; ++tick)
        if (CheckNetTimeouts()) return WSAEINPROGRESS; // a time-out check never ends a start-up
    data->wVersion = State.version;
    return 0;
}
inline int PASCAL Cleanup() {
    return ++State.cleanups, 0;
}
inline int PASCAL AsyncSelect(SOCKET, HWND, UINT, LONG mask) {
    State.masks.push_back(mask);
    return 0;
}
inline HANDLE PASCAL AsyncGetHostByName(HWND, UINT, const char*, char*, int) {
    return 7;
}
inline int PASCAL CancelBlockingCall() {
    return 0;
}
inline int PASCAL CancelAsyncRequest(HANDLE) {
    return 0;
}
inline int PASCAL GetLastError() {
    return State.lastError;
}
inline int PASCAL SetSockOpt(SOCKET, int, int, const char*, int) {
    return 0;
}
inline SOCKET PASCAL Socket(int, int, int) {
    return 3;
}
inline int PASCAL CloseSocket(SOCKET) {
    return ++State.closes, 0;
}
inline int PASCAL Send(SOCKET, const char* buffer, int length, int) {
    if (State.sendWouldBlock) {
        State.lastError = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    int accepted = std::min(length, State.sendLimit);
    State.sent.append(buffer, static_cast<size_t>(accepted));
    return accepted;
}
inline int PASCAL Recv(SOCKET, char* buffer, int length, int) {
    if (State.recvFails) {
        State.lastError = WSAECONNRESET;
        return SOCKET_ERROR;
    }
    if (State.replies.empty()) {
        State.lastError = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    std::string reply = State.replies.front();
    State.replies.pop_front();
    int count = std::min(length, static_cast<int>(reply.size()));
    std::memcpy(buffer, reply.data(), static_cast<size_t>(count));
    return count;
}
inline int PASCAL Connect(SOCKET, const sockaddr*, int) {
    State.lastError = WSAEWOULDBLOCK;
    return SOCKET_ERROR;
}
inline u_short PASCAL Htons(u_short value) {
    return static_cast<u_short>((value << 8) | (value >> 8));
}
inline DWORD PASCAL InetAddr(const char*) {
    return State.inetAddress;
}

} // namespace fake_winsock

inline FakeWinSock& FakeWinSock::Install() {
    fake_winsock::State = FakeWinSock{};
    WinSockBound = 1;
    lpfnWSAStartup = fake_winsock::Startup;
    lpfnWSACleanup = fake_winsock::Cleanup;
    lpfnWSAAsyncSelect = fake_winsock::AsyncSelect;
    lpfnWSAAsyncGetHostByName = fake_winsock::AsyncGetHostByName;
    lpfnWSACancelBlockingCall = fake_winsock::CancelBlockingCall;
    lpfnWSACancelAsyncRequest = fake_winsock::CancelAsyncRequest;
    lpfnWSAGetLastError = fake_winsock::GetLastError;
    lpfnSetSockOpt = fake_winsock::SetSockOpt;
    lpfnSocket = fake_winsock::Socket;
    lpfnCloseSocket = fake_winsock::CloseSocket;
    lpfnSend = fake_winsock::Send;
    lpfnRecv = fake_winsock::Recv;
    lpfnConnect = fake_winsock::Connect;
    lpfnHtons = fake_winsock::Htons;
    lpfnInetAddr = fake_winsock::InetAddr;
    return fake_winsock::State;
}

inline FakeWinSock& FakeWinSock::Get() {
    return fake_winsock::State;
}

inline std::vector<std::string> FakeWinSock::Commands() const {
    std::vector<std::string> commands;
    size_t start = 0;
    for (size_t end; (end = sent.find("\r\n", start)) != std::string::npos; start = end + 2)
        commands.push_back(sent.substr(start, end - start));
    return commands;
}
