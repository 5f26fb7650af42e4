// The headless backend: it keeps the presented scene, sleeps in its Wait for the timeout or until
// an fd is ready, and plays sounds silently.
#include "backend/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using win16::backend::Backend;
using win16::backend::HeadlessBackend;
using Clock = std::chrono::steady_clock;

// Owns both ends of a pipe. If pipe2 fails they stay -1, and the destructor skips them.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

TEST(HeadlessBackend, WaitSleepsForItsTimeout) {
    HeadlessBackend backend;
    Pipe idle; // nothing is ever written to it
    // The last two values start the ready flags as true, so a Wait that left them untouched would
    // fail the checks below.
    Backend::WaitFd fds[] = {{idle.read, true, false, true, true}};
    auto start = Clock::now();
    auto events = backend.Wait(50ms, fds);
    auto elapsed = Clock::now() - start;
    EXPECT_TRUE(events.empty());
    // The lower bound is exact, as waking early would be wrong. The upper one is loose to allow
    // for a busy machine.
    EXPECT_GE(elapsed, 50ms);
    EXPECT_LT(elapsed, 1s);
    EXPECT_FALSE(fds[0].readyRead) << "the flags say how the fd stands, not what they were";
    EXPECT_FALSE(fds[0].readyWrite);

    start = Clock::now();
    backend.Wait(50ms, {});
    EXPECT_GE(Clock::now() - start, 50ms) << "without fds as well";
}

TEST(HeadlessBackend, WaitWakesWhenAnFdIsReady) {
    HeadlessBackend backend;
    Pipe data, idle;
    // The 30ms delay gives Wait time to fall asleep first. Returning in under 5s of a 10s timeout
    // then shows that the byte woke it.
    std::thread writer([&] {
        std::this_thread::sleep_for(30ms);
        ASSERT_EQ(::write(data.write, "x", 1), 1);
    });
    Backend::WaitFd fds[] = {{idle.read, true, false}, {data.read, true, false}};
    auto start = Clock::now();
    backend.Wait(10s, fds);
    auto elapsed = Clock::now() - start;
    // Joined before the checks, since a thread destroyed while still joinable ends the program.
    writer.join();
    EXPECT_LT(elapsed, 5s);
    EXPECT_FALSE(fds[0].readyRead);
    EXPECT_TRUE(fds[1].readyRead);
    EXPECT_FALSE(fds[1].readyWrite) << "not asked for";

    // No timeout at all: the wait ends for the fd alone.
    Backend::WaitFd ready[] = {{data.read, true, false}};
    // The byte was not read from the pipe, so the fd is still ready and a wait without a timeout
    // returns.
    backend.Wait(std::nullopt, ready);
    EXPECT_TRUE(ready[0].readyRead);
}

TEST(HeadlessBackend, WaitReportsWritableAndHungUpFds) {
    HeadlessBackend backend;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // A new socket has room in its send buffer and nothing to read, so just one of the two
    // requested flags may come back set.
    Backend::WaitFd writable[] = {{pair[0], true, true}};
    backend.Wait(1s, writable);
    EXPECT_TRUE(writable[0].readyWrite);
    EXPECT_FALSE(writable[0].readyRead);

    // The peer went away: a reader must get to see that.
    ::close(pair[1]);
    // Only reading is asked for. End of stream has to count as readable, or a caller waiting to
    // read would sleep on and not learn that the peer is gone.
    Backend::WaitFd hungUp[] = {{pair[0], true, false}};
    auto start = Clock::now();
    backend.Wait(10s, hungUp);
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_TRUE(hungUp[0].readyRead);
    ::close(pair[0]);
}

TEST(HeadlessBackend, KeepsTheLastSceneAndPlaysSilently) {
    HeadlessBackend backend;
    EXPECT_STREQ(backend.Name(), "headless");
    EXPECT_TRUE(backend.LastScene().items.empty());
    win16::backend::Scene scene;
    scene.screenWidth = 640;
    scene.screenHeight = 480;
    scene.items.push_back({});
    scene.items.back().id = 42;
    backend.Present(scene);
    // Emptying the test's scene after Present shows that the backend holds a copy, not a reference
    // to the caller's object.
    scene.items.clear();
    ASSERT_EQ(backend.LastScene().items.size(), 1u);
    EXPECT_EQ(backend.LastScene().items[0].id, 42u);
    EXPECT_EQ(backend.LastScene().screenWidth, 640);

    win16::backend::Sound beep;
    beep.samples.assign(2205, 1000);
    // Play answers true although nothing is heard, so callers see a sound that was accepted.
    EXPECT_TRUE(backend.Play(beep));
}

} // namespace
