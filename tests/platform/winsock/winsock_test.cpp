// WINSOCK.DLL as the program uses it: loaded by file name, bound by name, driven by the messages
// WSAAsyncSelect and WSAAsyncGetHostByName post to a window, against a real TCP peer on
// 127.0.0.1 that the test reaches through the port mapping of POSTLET_WINSOCK_PORTS.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsock.h>

#include "platform/kernel/scoped_environment.h"
#include "platform/winsock/loopback_peer.h"
#include "support/test_support.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using kernel_tests::ScopedVariable;
using winsock_tests::LoopbackPeer;

namespace {

// The library is tested from both ends: the tests call the entry points held in WinSock, while a
// LoopbackPeer acts as the server. What the library posts reaches RecordingProc, which appends it
// to `received`, but only while PumpUntil dispatches messages; AwaitEvent takes events from that
// list and Count looks at it. Connect starts a connection through the port mapping, and Open
// completes it and arms the socket for the tests that need a live one.
constexpr UINT kSocketMessage = WM_USER + 1;
constexpr UINT kHostMessage = WM_USER + 2;
constexpr HINSTANCE kInstance = 1;

// For a look-up, wParam is the handle that the request returned. lParam packs two values, which
// the WSAGET macros take apart: event and error for a socket, length and error for a look-up.
struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// It stands outside the fixture because the window procedure has no fixture to reach. SetUp
// empties it for each test.
std::vector<Posted> received;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Other window messages are left out, because the look-up test counts the whole list.
    if (message == kSocketMessage || message == kHostMessage)
        received.push_back(Posted{message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The library's entry points, bound as the program binds them.
struct WinSock {
    LPFN_WSASTARTUP startup;
    LPFN_WSACLEANUP cleanup;
    LPFN_WSAASYNCSELECT asyncSelect;
    LPFN_WSAASYNCGETHOSTBYNAME getHostByName;
    LPFN_WSACANCELASYNCREQUEST cancelRequest;
    LPFN_WSAGETLASTERROR lastError;
    LPFN_SETSOCKOPT setsockopt;
    LPFN_SOCKET socket;
    LPFN_CLOSESOCKET closesocket;
    LPFN_SEND send;
    LPFN_RECV recv;
    LPFN_CONNECT connect;
    LPFN_HTONS htons;
    LPFN_INET_ADDR inet_addr;
};

// A failed ASSERT leaves only this helper, so SetUp goes on to the next name and each missing one
// is reported.
template <typename T> void Bind(HINSTANCE library, const char* name, T& entry) {
    entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    ASSERT_NE(entry, nullptr) << name;
}

class WinSockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = LoadLibrary("WINSOCK.DLL");
        // LoadLibrary of 16-bit Windows answers an error code of 32 or less on failure. TearDown
        // uses the same limit.
        ASSERT_GT(library_, 32);
        Bind(library_, "WSAStartup", ws_.startup);
        Bind(library_, "WSACleanup", ws_.cleanup);
        Bind(library_, "WSAAsyncSelect", ws_.asyncSelect);
        Bind(library_, "WSAAsyncGetHostByName", ws_.getHostByName);
        Bind(library_, "WSACancelAsyncRequest", ws_.cancelRequest);
        Bind(library_, "WSAGetLastError", ws_.lastError);
        Bind(library_, "setsockopt", ws_.setsockopt);
        Bind(library_, "socket", ws_.socket);
        Bind(library_, "closesocket", ws_.closesocket);
        Bind(library_, "send", ws_.send);
        Bind(library_, "recv", ws_.recv);
        Bind(library_, "connect", ws_.connect);
        Bind(library_, "htons", ws_.htons);
        Bind(library_, "inet_addr", ws_.inet_addr);
        ASSERT_NE(GetProcAddress(library_, "WSACancelBlockingCall"), nullptr);

        // TearDown destroys the window but not its class, and registering the same class name
        // again would fail, so this is done once for all tests of the run.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = RecordingProc;
            wc.hInstance = kInstance;
            wc.lpszClassName = "WinSockTest";
            ASSERT_TRUE(RegisterClass(&wc));
            registered = true;
        }
        hwnd_ = CreateWindow("WinSockTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
        ASSERT_NE(hwnd_, 0);
        received.clear();
        WSADATA data{};
        // 0x0101 asks for version 1.1, with the major number in the low byte and the minor in the
        // high one.
        ASSERT_EQ(ws_.startup(0x0101, &data), 0);
        EXPECT_EQ(data.wVersion, 0x0101);
        EXPECT_EQ(data.wHighVersion, 0x0101);
        EXPECT_GT(std::strlen(data.szDescription), 0u);
        EXPECT_GT(data.iMaxSockets, 0);
    }

    // This runs even when SetUp stopped half way, hence the guards. The library goes last, since
    // cleanup is code inside it.
    void TearDown() override {
        if (ws_.cleanup != nullptr) ws_.cleanup();
        if (hwnd_ != 0) DestroyWindow(hwnd_);
        if (library_ > 32) FreeLibrary(library_);
    }

    // Runs the message loop until `done` holds or five seconds have passed.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before the clock and again after each message, so one that
        // already holds returns at once without dispatching anything.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            MSG msg;
            if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                DispatchMessage(&msg);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }

    // Waits for the next socket event of the kind; answers its error, or -1 when none came.
    int AwaitEvent(WORD event) {
        size_t seen = 0;
        // The error is the unsigned high word of lParam, so -1 cannot be mistaken for one.
        int error = -1;
        PumpUntil([&] {
            // `seen` lives outside the lambda, so each call goes on where the last one stopped and
            // no record is looked at twice.
            for (; seen < received.size(); ++seen) {
                const Posted& p = received[seen];
                if (p.message == kSocketMessage && WSAGETSELECTEVENT(p.lParam) == event) {
                    error = WSAGETSELECTERROR(p.lParam);
                    // Whatever came before the match is dropped with it: waiting for FD_WRITE in
                    // READ, WRITE, CLOSE leaves only CLOSE. A time-out removes nothing.
                    received.erase(received.begin(), received.begin() + seen + 1);
                    return true;
                }
            }
            return false;
        });
        return error;
    }

    // This counts what has been dispatched so far and does not pump. To show that an event stays
    // away, call Idle first so that it has the time to arrive.
    int Count(WORD event) const {
        int count = 0;
        for (const Posted& p : received)
            count += p.message == kSocketMessage && WSAGETSELECTEVENT(p.lParam) == event;
        return count;
    }

    void Idle(int ms) {
        PumpUntil([] { return false; }, ms);
    }

    // A socket connecting to 127.0.0.1, port 110 as the program asks, which the mapping sends to
    // `port`.
    SOCKET Connect(uint16_t port) {
        // With a peer on port 40000 the value is "143=1,110=40000". The pair for 143 stands first,
        // so the right one must be found by its port.
        ports_.emplace("POSTLET_WINSOCK_PORTS", "143=1,110=" + std::to_string(port));
        SOCKET s = ws_.socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        // WSAAsyncSelect makes the socket non-blocking. That is why the connect below must answer
        // WSAEWOULDBLOCK, with its outcome following as FD_CONNECT.
        EXPECT_EQ(ws_.asyncSelect(s, hwnd_, kSocketMessage, FD_CONNECT), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = ws_.htons(110);
        to.sin_addr.s_addr = ws_.inet_addr("127.0.0.1");
        EXPECT_EQ(ws_.connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
        EXPECT_EQ(ws_.lastError(), WSAEWOULDBLOCK);
        return s;
    }

    // Connected and armed for reading, writing and closing, as the program arms it.
    SOCKET Open(LoopbackPeer& peer) {
        // Helpers that return a value use EXPECT, because a gtest ASSERT can only leave a void
        // function.
        SOCKET s = Connect(peer.port());
        EXPECT_EQ(AwaitEvent(FD_CONNECT), 0);
        EXPECT_TRUE(peer.Accept(2000));
        // A new WSAAsyncSelect replaces the earlier choice of events, so FD_CONNECT is no longer
        // asked for.
        EXPECT_EQ(ws_.asyncSelect(s, hwnd_, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE), 0);
        EXPECT_EQ(AwaitEvent(FD_WRITE), 0) << "FD_WRITE once the connection is up";
        return s;
    }

    // Members are built before SetUp runs, so the variable is set when the library is loaded by
    // its bare file name.
    ScopedVariable path_{"POSTLET_PATH", POSTLET_BINARY_DIR};
    std::optional<ScopedVariable> ports_;
    HINSTANCE library_ = 0;
    HWND hwnd_ = 0;
    // The entries start as null, which lets TearDown see whether cleanup was ever bound.
    WinSock ws_{};
};

TEST_F(WinSockTest, ReadsAnnounceDataUntilItIsTakenAndTheCloseAfterIt) {
    testing_support::JournalRecorder journal;
    LoopbackPeer peer;
    SOCKET s = Open(peer);
    ASSERT_TRUE(peer.Write("+OK hello\r\n"));
    ASSERT_EQ(AwaitEvent(FD_READ), 0);
    Idle(100);
    EXPECT_EQ(Count(FD_READ), 0) << "no second FD_READ before a recv";

    char buffer[64] = {};
    // The peer's line has 11 bytes: 4 are taken here, and the other 7 must be announced again.
    ASSERT_EQ(ws_.recv(s, buffer, 4, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "+OK ");
    ASSERT_EQ(AwaitEvent(FD_READ), 0) << "a recv that leaves data announces it again";
    ASSERT_EQ(ws_.recv(s, buffer, sizeof buffer, 0), 7);
    EXPECT_EQ(std::string(buffer, 7), "hello\r\n");
    // With the connection open and nothing left to read, recv must fail with would-block; 0 would
    // mean the end of the connection.
    EXPECT_EQ(ws_.recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(ws_.lastError(), WSAEWOULDBLOCK);

    ASSERT_EQ(ws_.send(s, "QUIT\r\n", 6, 0), 6);
    EXPECT_EQ(peer.Read(64, 2000), "QUIT\r\n");
    peer.Close(false);
    EXPECT_EQ(AwaitEvent(FD_CLOSE), 0);
    Idle(50);
    EXPECT_EQ(Count(FD_CLOSE) + Count(FD_READ), 0) << "FD_CLOSE comes once";
    EXPECT_EQ(ws_.closesocket(s), 0);
    EXPECT_EQ(ws_.closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(ws_.lastError(), WSAENOTSOCK);

    // The journal names the port the program asked for, not the one the mapping chose.
    std::vector<std::string> sockets;
    for (const auto& line : journal.lines())
        if (line.find("\"event\":\"socket\"") != std::string::npos) sockets.push_back(line);
    // One connect and one close: the second closesocket, which fails, leaves no line.
    ASSERT_EQ(sockets.size(), 2u);
    EXPECT_EQ(testing_support::JsonField(sockets[0], "action"), "connect");
    EXPECT_EQ(testing_support::JsonField(sockets[0], "address"), "127.0.0.1");
    EXPECT_NE(sockets[0].find("\"port\":110"), std::string::npos) << sockets[0];
    EXPECT_EQ(testing_support::JsonField(sockets[1], "action"), "close");
}

TEST_F(WinSockTest, DataBeforeTheCloseIsReadFirst) {
    LoopbackPeer peer;
    SOCKET s = Open(peer);
    ASSERT_TRUE(peer.Write("* BYE\r\n"));
    // The end of the connection follows right behind the 7 bytes, so both may have arrived before
    // the program reads.
    peer.Close(false);
    ASSERT_EQ(AwaitEvent(FD_READ), 0);
    EXPECT_EQ(Count(FD_CLOSE), 0) << "the close waits until the data was read";
    char buffer[64];
    EXPECT_EQ(ws_.recv(s, buffer, sizeof buffer, 0), 7);
    EXPECT_EQ(AwaitEvent(FD_CLOSE), 0);
    ws_.closesocket(s);
}

TEST_F(WinSockTest, AFullSocketAnnouncesWritingAgainOnceThePeerDrains) {
    LoopbackPeer peer;
    SOCKET s = Open(peer);
    std::string chunk(16384, 'x');
    size_t accepted = 0;
    int result = 0;
    // The peer reads nothing, so the buffers on the way fill up until send fails. The limit of
    // 10000 rounds, about 164 MB, ends the loop if that never happens, and the next assertion then
    // fails. A send may take only part of a chunk, so its result is added up.
    for (int i = 0; i < 10000 && (result = ws_.send(s, chunk.data(), 16384, 0)) > 0; ++i)
        accepted += static_cast<size_t>(result);
    ASSERT_EQ(result, SOCKET_ERROR);
    ASSERT_EQ(ws_.lastError(), WSAEWOULDBLOCK);
    Idle(100);
    EXPECT_EQ(Count(FD_WRITE), 0) << "no FD_WRITE while the peer takes nothing";
    size_t drained = peer.Drain(300);
    EXPECT_EQ(drained, accepted) << "every accepted byte arrives, partial sends included";
    EXPECT_EQ(AwaitEvent(FD_WRITE), 0);
    Idle(50);
    EXPECT_EQ(Count(FD_WRITE), 0) << "one FD_WRITE per would-block";
    ws_.closesocket(s);
}

TEST_F(WinSockTest, ResetsBothWays) {
    {
        // The program's hard close: linger on with zero seconds.
        LoopbackPeer peer;
        SOCKET s = Open(peer);
        linger hard{1, 0};
        ASSERT_EQ(ws_.setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                                 sizeof hard),
                  0);
        ASSERT_EQ(ws_.closesocket(s), 0);
        EXPECT_TRUE(peer.ReadSeesReset(2000));
    }
    {
        LoopbackPeer peer;
        SOCKET s = Open(peer);
        // Here the peer resets, and the program learns it from the error half of the FD_CLOSE
        // message.
        peer.Close(true);
        EXPECT_EQ(AwaitEvent(FD_CLOSE), WSAECONNRESET);
        ws_.closesocket(s);
    }
}

TEST_F(WinSockTest, AConnectNobodyAnswersReportsRefusal) {
    SOCKET s = Connect(winsock_tests::UnusedPort());
    EXPECT_EQ(AwaitEvent(FD_CONNECT), WSAECONNREFUSED);
    char byte;
    // A socket whose connection was refused must say that it is not connected, not that the read
    // would block.
    EXPECT_EQ(ws_.recv(s, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(ws_.lastError(), WSAENOTCONN);
    ws_.closesocket(s);
}

TEST_F(WinSockTest, HostLookUpsWriteTheEntryThenPost) {
    // The library puts a hostent at the start of the buffer and the test reads it in place, so the
    // bytes need that type's alignment.
    alignas(hostent) char entry[MAXGETHOSTSTRUCT];
    std::memset(entry, 0x5A, sizeof entry);
    HANDLE found = ws_.getHostByName(hwnd_, kHostMessage, "localhost", entry, sizeof entry);
    ASSERT_NE(found, 0);
    ASSERT_TRUE(PumpUntil([] { return !received.empty(); }));
    ASSERT_EQ(received[0].message, kHostMessage);
    EXPECT_EQ(received[0].wParam, found);
    EXPECT_EQ(WSAGETASYNCERROR(received[0].lParam), 0);
    WORD used = WSAGETASYNCBUFLEN(received[0].lParam);
    // The length exceeds the structure alone because what its pointers lead to lies in the same
    // buffer.
    EXPECT_GT(used, sizeof(hostent));
    EXPECT_LE(used, sizeof entry);
    const auto* host = reinterpret_cast<const hostent*>(entry);
    EXPECT_EQ(host->h_addrtype, AF_INET);
    EXPECT_EQ(host->h_length, 4);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    // The address must lie within the part of the caller's buffer that was reported as used.
    EXPECT_GE(host->h_addr_list[0], entry);
    EXPECT_LT(host->h_addr_list[0], entry + used);
    EXPECT_EQ(std::memcmp(host->h_addr_list[0], "\x7F\0\0\x01", 4), 0);
    received.clear();

    // An unknown name, a buffer too small, and a cancelled request: the last one never answers
    // and never writes.
    char small[16];
    char untouched[MAXGETHOSTSTRUCT];
    std::memset(small, 0x5A, sizeof small);
    std::memset(untouched, 0x5A, sizeof untouched);
    HANDLE cancelled =
        ws_.getHostByName(hwnd_, kHostMessage, "localhost", untouched, sizeof untouched);
    ASSERT_NE(cancelled, 0);
    // No message is dispatched between request and cancellation, so no answer can have been
    // recorded yet.
    EXPECT_EQ(ws_.cancelRequest(cancelled), 0);
    HANDLE unknown =
        ws_.getHostByName(hwnd_, kHostMessage, "no-such-host.postlet.invalid", entry, sizeof entry);
    HANDLE tooSmall = ws_.getHostByName(hwnd_, kHostMessage, "localhost", small, sizeof small);
    ASSERT_TRUE(PumpUntil([] { return received.size() >= 2; }));
    // Two answers are due; the extra time would let a third one show up.
    Idle(200);
    ASSERT_EQ(received.size(), 2u) << "nothing for the cancelled request";
    // The two answers may come in either order, so they are told apart by their handles.
    for (const Posted& p : received) {
        if (p.wParam == unknown) {
            EXPECT_EQ(WSAGETASYNCERROR(p.lParam), WSAHOST_NOT_FOUND);
        } else {
            EXPECT_EQ(p.wParam, tooSmall);
            EXPECT_EQ(WSAGETASYNCERROR(p.lParam), WSAENOBUFS);
            EXPECT_GT(WSAGETASYNCBUFLEN(p.lParam), sizeof small) << "the size that would do";
        }
    }
    // An entry that does not fit must leave the buffer as it was filled, with no part of it
    // written.
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, 0x5A));
    EXPECT_EQ(std::string(untouched, sizeof untouched), std::string(sizeof untouched, 0x5A));
    EXPECT_EQ(ws_.cancelRequest(cancelled), SOCKET_ERROR) << "only a pending request cancels";
}

TEST_F(WinSockTest, DottedAddresses) {
    struct Case {
        const char* text;
        const char* bytes; // the address in network order, or null for INADDR_NONE
    };
    // The last part fills the bytes that remain: in 10.1.258 it covers two, and 258 is 1 * 256 +
    // 2, giving 10.1.1.2. A leading 0 means octal, so 010 is 8 and 08 is refused; 0x means
    // hexadecimal.
    const Case cases[] = {
        {"127.0.0.1", "\x7F\0\0\x01"},
        {"192.168.1.20", "\xC0\xA8\x01\x14"},
        {"0x7f.1", "\x7F\0\0\x01"},
        {"10.1.258", "\x0A\x01\x01\x02"},
        {"010.0.0.1", "\x08\0\0\x01"},
        {"0.0.0.0", "\0\0\0\0"},
        {"255.255.255.255", "\xFF\xFF\xFF\xFF"},
        {"1.2.3.256", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1..2", nullptr},
        {"mail.example.com", nullptr},
        {"", nullptr},
        {"08.1.1.1", nullptr},
        {"1.2.3.4x", nullptr},
    };
    for (const Case& c : cases) {
        DWORD address = ws_.inet_addr(c.text);
        if (c.bytes == nullptr) {
            EXPECT_EQ(address, INADDR_NONE) << c.text;
        } else {
            EXPECT_EQ(std::memcmp(&address, c.bytes, 4), 0) << c.text;
        }
    }
    // 110 is 0x6E, and swapping its two bytes gives 0x6E00.
    EXPECT_EQ(ws_.htons(110), 110 << 8);
}

} // namespace
