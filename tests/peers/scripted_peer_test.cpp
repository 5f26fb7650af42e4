// The scripted peer seen from a plain client socket: pieces arrive as split, silence is silence,
// a reset is a reset, a close part-way ends the stream, a peer that never reads fills the send
// window, and everything the client sent is recorded.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/socket.h>

#include "peers/line_client.h"
#include "peers/scripted_peer.h"

namespace {

using namespace std::chrono_literals;
using peers::LineClient;
using peers::ReadStatus;
using peers::ScriptedPeer;

// The two 300ms pauses let the client drain one piece before the next is written, so each ReadSome
// should return exactly one. The cuts fall at awkward places: the count 320 is split into "3" and
// "20", and the closing CRLF.CRLF loses its last CRLF to a third write. The loop ends on the first
// status other than Data, which the peer's Close brings about.
TEST(ScriptedPeerTest, PiecesArriveAsSplit) {
    ScriptedPeer peer;
    peer.SendPieces({"+OK 2 3", "20\r\nSubject: x\r\n.", "\r\n"}, 300ms).Close();
    ASSERT_NE(peer.Start(), 0);
    LineClient client;
    ASSERT_TRUE(client.Connect(peer.port()));
    std::vector<std::string> reads;
    std::string piece;
    while (client.ReadSome(piece, 5s) == ReadStatus::Data) reads.push_back(piece);
    EXPECT_EQ(reads, (std::vector<std::string>{"+OK 2 3", "20\r\nSubject: x\r\n.", "\r\n"}));
    EXPECT_TRUE(peer.WaitDone(5s));
    EXPECT_TRUE(peer.Failures().empty());
}

TEST(ScriptedPeerTest, RecordsTheClientsLinesAndEverythingItSent) {
    ScriptedPeer peer;
    peer.Send("+OK ready\r\n")
        .ExpectLine("USER ann")
        .Send("+OK\r\n")
        .ExpectLine("PASS right")
        .Send("-ERR no\r\n");
    ASSERT_NE(peer.Start(), 0);
    LineClient client;
    ASSERT_TRUE(client.Connect(peer.port()));
    std::string line;
    ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);
    ASSERT_TRUE(client.Send("USER ann\r\n"));
    ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);
    // The script expects "PASS right" here. The mismatch does not stop it: "-ERR no" still goes
    // out, and the difference is noted as a failure.
    ASSERT_TRUE(client.Send("PASS wrong\r\n"));
    ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);
    EXPECT_EQ(line, "-ERR no");
    // Waiting for the script to end puts QUIT after its last step. No ExpectLine is left to take
    // it, so it shows up in Received() but not in Lines().
    ASSERT_TRUE(peer.WaitDone(5s));
    ASSERT_TRUE(client.Send("QUIT\r\n"));
    client.Close();
    peer.Stop();

    EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"USER ann", "PASS wrong"}));
    EXPECT_EQ(peer.Received(), "USER ann\r\nPASS wrong\r\nQUIT\r\n");
    // An ASSERT rather than an EXPECT, because the next line indexes element 0.
    ASSERT_EQ(peer.Failures().size(), 1u);
    EXPECT_NE(peer.Failures()[0].find("PASS wrong"), std::string::npos);
}

TEST(ScriptedPeerTest, SilenceIsSilenceThenTheScriptGoesOn) {
    ScriptedPeer peer;
    peer.Send("* OK hello\r\n").Silence(1500ms).Send("late\r\n");
    ASSERT_NE(peer.Start(), 0);
    LineClient client;
    ASSERT_TRUE(client.Connect(peer.port()));
    std::string line;
    ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);
    // 300ms is well inside the 1500ms silence, so this read must time out. The 5s read further
    // down outlasts the remainder and gets "late".
    EXPECT_EQ(client.ReadLine(line, 300ms), ReadStatus::Timeout);
    // No ExpectLine asks for these bytes. They must be recorded all the same, since the peer goes
    // on receiving while it is silent.
    ASSERT_TRUE(client.Send("said during the silence\r\n"));
    ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);
    EXPECT_EQ(line, "late");
    peer.Stop();
    EXPECT_EQ(peer.Received(), "said during the silence\r\n");
}

TEST(ScriptedPeerTest, AResetIsSeenAsAReset) {
    ScriptedPeer peer;
    peer.Send("+OK hel").Reset();
    ASSERT_NE(peer.Start(), 0);
    LineClient client;
    ASSERT_TRUE(client.Connect(peer.port()));
    // The script is finished before the first read, so the reset has already been issued and the
    // test does not race it.
    ASSERT_TRUE(peer.WaitDone(5s));
    std::string got;
    // Bytes not yet read when the reset arrives are dropped with the connection.
    ReadStatus status = client.ReadSome(got, 5s);
    // The first read may still deliver "+OK hel". In that case the one after it has to report the
    // reset.
    if (status == ReadStatus::Data) status = client.ReadSome(got, 5s);
    EXPECT_EQ(status, ReadStatus::Reset);
}

TEST(ScriptedPeerTest, ACloseInTheMiddleEndsTheStream) {
    ScriptedPeer peer;
    peer.Send("+OK 1 20\r\nSubject: cut").Close();
    ASSERT_NE(peer.Start(), 0);
    LineClient client;
    ASSERT_TRUE(client.Connect(peer.port()));
    std::string got;
    // The terminator does not come, so ReadUntil reports Closed. What it had read stays with the
    // client: the next ReadSome hands over the whole text as Data, and only the one after that
    // sees Closed.
    EXPECT_EQ(client.ReadUntil("\r\n.\r\n", got, 5s), ReadStatus::Closed);
    std::string rest;
    EXPECT_EQ(client.ReadSome(rest, 1s), ReadStatus::Data);
    EXPECT_EQ(rest, "+OK 1 20\r\nSubject: cut");
    EXPECT_EQ(client.ReadSome(rest, 1s), ReadStatus::Closed);
}

TEST(ScriptedPeerTest, APeerThatNeverReadsFillsTheSendWindow) {
    ScriptedPeer peer;
    // A small receive buffer makes the window fill after little data. It is set before Start, so
    // it is in place before a client can connect.
    peer.SetReceiveBuffer(4096);
    peer.Send("+OK\r\n").StopReading();
    ASSERT_NE(peer.Start(), 0);
    LineClient client;
    ASSERT_TRUE(client.Connect(peer.port()));
    // Bytes also pile up in the sender's own buffer, so that is kept small too. Otherwise accepted
    // would mostly measure the kernel's default.
    int small = 4096;
    ::setsockopt(client.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string line;
    ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);

    std::string block(1024, 'x');
    long accepted = 0;
    bool full = false;
    // The bound is 64 * 1024 blocks of 1024 bytes, which is 64 MiB, so the loop ends even if the
    // window stays open.
    for (int i = 0; i < 64 * 1024 && !full; ++i) {
        // MSG_DONTWAIT turns a full window into EAGAIN instead of a blocked test, and MSG_NOSIGNAL
        // turns a broken connection into an error instead of SIGPIPE. A send may take part of a
        // block, hence the sum of the returned counts.
        ssize_t sent = ::send(client.fd(), block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0)
            accepted += sent;
        else
            full = sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    EXPECT_TRUE(full) << "64 MiB went out without the window filling";
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 8L * 1024 * 1024);
    peer.Stop();
    // What was accepted sits in socket buffers. The peer itself has read none of it.
    EXPECT_TRUE(peer.Received().empty());
}

TEST(ScriptedPeerTest, ServesAClientThatConnectsAgain) {
    ScriptedPeer peer;
    peer.Send("first\r\n").ExpectLine("bye").NextConnection().Send("second\r\n");
    ASSERT_NE(peer.Start(), 0);
    std::string line;
    {
        // The inner scope ends the first client before the second one connects.
        LineClient client;
        ASSERT_TRUE(client.Connect(peer.port()));
        ASSERT_EQ(client.ReadLine(line, 5s), ReadStatus::Data);
        EXPECT_EQ(line, "first");
        // This satisfies the ExpectLine, after which the script can move on to its second
        // connection.
        ASSERT_TRUE(client.Send("bye\r\n"));
    }
    LineClient again;
    ASSERT_TRUE(again.Connect(peer.port()));
    ASSERT_EQ(again.ReadLine(line, 5s), ReadStatus::Data);
    EXPECT_EQ(line, "second");
    EXPECT_TRUE(peer.WaitDone(5s));
    EXPECT_EQ(peer.connections(), 2);
}

TEST(ScriptedPeerTest, AClientThatNeverComesIsAFailureOnStop) {
    ScriptedPeer peer;
    peer.Send("never seen\r\n");
    ASSERT_NE(peer.Start(), 0);
    // With no client the script cannot finish, so the wait runs out. Stop then has to end the peer
    // and record the reason.
    EXPECT_FALSE(peer.WaitDone(100ms));
    peer.Stop();
    EXPECT_EQ(peer.Failures(), (std::vector<std::string>{"no client connected"}));
}

} // namespace
