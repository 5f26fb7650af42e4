// The mail reader through the harness, with a real child: a small script of the test's own that
// writes its arguments and process id into a file and, unless told otherwise, waits for a signal
// file before it ends. The reader starts with the scan path in place of "%s", is watched while it
// runs (a second request starts nothing), pauses the polls with SuspendPoll until it ends, waits
// behind the PollWait dialog during a poll, and keeps running when the program ends. The test
// process adopts orphans (a child subreaper), so a reader the program left unreaped would show
// up here as a zombie of ours.
#include <gtest/gtest.h>

#include "harness/program.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

namespace fs = std::filesystem;

// What the reader does once it has written its arguments.
enum class Then { WaitForSignal, DeleteItselfAndEnd, WriteMailAndWait, End };

class Reader : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override {
        // Any reader still running is released and waited for.
        program_.File("reader.go", "");
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    void WriteReader(Then then) {
        std::string script =
            "#!/bin/sh\n"
            "{ for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
            "  printf 'pid=%s\\n' $$; } > \"$0.part\" && mv \"$0.part\" \"$0.out\"\n";
        switch (then) {
        case Then::WaitForSignal: break;
        case Then::DeleteItselfAndEnd: script += "rm -f \"$0\"\nexit 0\n"; break;
        case Then::WriteMailAndWait:
            script += "cp \"$0.mail\" \"$(dirname \"$0\")/INBOX\"\n";
            break;
        case Then::End: script += "exit 0\n"; break;
        }
        if (then == Then::WaitForSignal || then == Then::WriteMailAndWait)
            script += "while [ ! -e \"$0.go\" ]; do sleep 0.02; done\nexit 0\n";
        program_.File("reader", script);
        fs::permissions(Path("reader"), fs::perms::owner_all);
    }

    fs::path Path(const std::string& name) const { return program_.folder() / name; }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int ReaderPid() const {
        std::string out = Read("reader.out");
        auto at = out.find("pid=");
        return at == std::string::npos ? 0 : std::stoi(out.substr(at + 4));
    }
    // The reader that ended while the program ran was reaped by it: a zombie it left would have
    // come to this process, the subreaper, when the program ended.
    void ExpectReaped() const {
        int pid = ReaderPid();
        ASSERT_GT(pid, 0);
        errno = 0;
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "no zombie of the reader is left";
        EXPECT_EQ(errno, ECHILD);
    }
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // The exec lines' results, in order.
    static std::vector<long> ExecResults(const testing_support::RunResult& run) {
        std::vector<long> results;
        for (const auto& line : EventsOf(run, "exec"))
            results.push_back(std::stol(JsonField(line, "result")));
        return results;
    }

    Program program_;
};

TEST_F(Reader, StartsWithTheScanPathOrAsWrittenAndOutlivesTheProgram) {
    struct Case {
        const char* reader;
        std::vector<std::string> arguments; // "@" stands for the mail file's host path
    };
    const Case cases[] = {
        {"C:\\reader -f %s --new", {"-f", "@", "--new"}},
        {"C:\\READER.EXE -x", {"-x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        fs::remove(Path("reader.out"));
        WriteReader(Then::WaitForSignal);
        program_.File("INBOX", "");
        program_.Config({"MailFile=C:\\INBOX", "LaunchReader=TRUE",
                         std::string("MailReader=") + c.reader, "Position=100,100",
                         "NoHeaderSize=300,200"});
        // A double-click and Enter while the reader runs start nothing more.
        auto run = program_.Run({"until exec", "dblclick 200 200", "key ENTER", "wait 2", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto execs = EventsOf(run, "exec");
        ASSERT_EQ(execs.size(), 1u) << "one start for three requests";
        std::string expected = c.reader;
        if (auto at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, "C:\\INBOX");
        EXPECT_EQ(JsonField(execs[0], "command"), expected);
        EXPECT_GE(std::stol(JsonField(execs[0], "result")), 32);

        std::string wanted;
        for (const auto& argument : c.arguments)
            wanted += "arg=" +
                      (argument == "@" ? (fs::canonical(program_.folder()) / "INBOX").string()
                                       : argument) +
                      "\n";
        ASSERT_TRUE(WaitFor([&] { return ReaderPid() != 0; }));
        EXPECT_EQ(Read("reader.out").substr(0, Read("reader.out").find("pid=")), wanted);

        // The program has ended; its reader runs on, and ends when it is told to.
        int pid = ReaderPid();
        EXPECT_EQ(kill(pid, 0), 0) << "the reader still runs";
        program_.File("reader.go", "");
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        fs::remove(Path("reader.go"));
    }
}

TEST_F(Reader, AMissingReaderGivesOneMessagePerRequest) {
    // The reader is there at start and removes itself, so the requests after its end find none.
    WriteReader(Then::DeleteItselfAndEnd);
    program_.File("INBOX", "");
    program_.Config({"MailFile=C:\\INBOX", "LaunchReader=TRUE", "MailReader=C:\\reader",
                     "Position=100,100", "NoHeaderSize=300,200"});
    auto run = program_.Run({"until exec", "wait 2", "dblclick 200 200",
                             "until messagebox Can't start mail reader", "answer OK", "key ENTER",
                             "until messagebox Can't start mail reader", "answer OK", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<long> results = ExecResults(run);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_GE(results[0], 32);
    EXPECT_EQ(results[1], 2) << "file not found";
    EXPECT_EQ(results[2], 2);
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(JsonField(box, "text"), "Can't start mail reader");
        EXPECT_EQ(JsonField(box, "title"), "Postlet");
    }
    ExpectReaped();
}

// SuspendPoll: the reader puts mail into the mailbox as it starts; no poll sees it while the
// reader runs, and the first tick after the reader's end polls at once, long before the interval.
TEST_F(Reader, SuspendPollStopsThePollsWhileTheReaderRuns) {
    struct Case {
        int interval;
    };
    for (Case c : {Case{2}, Case{600}}) {
        SCOPED_TRACE(c.interval);
        fs::remove(Path("reader.out"));
        fs::remove(Path("reader.go"));
        fs::remove(Path("during.json"));
        WriteReader(Then::WriteMailAndWait);
        program_.File("reader.mail", harness_program::Mailbox(2));
        program_.File("INBOX", "");
        program_.Config({"MailFile=C:\\INBOX", "LaunchReader=TRUE", "SuspendPoll=TRUE",
                         "MailReader=C:\\reader", "PollInterval=" + std::to_string(c.interval)});
        auto running = std::async(std::launch::async, [&] {
            return program_.Run({"until exec", "wait 6", program_.DumpTo("during.json"),
                                 "until icon MAIL_ICON", program_.DumpTo("after.json"), "close"});
        });
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Path("during.json")); }));
        program_.File("reader.go", "");
        auto run = running.get();
        ASSERT_EQ(run.exitCode, 0) << run.output;

        std::string during = program_.Dump("during.json");
        EXPECT_EQ(JsonField(during, "MailPresent"), "false") << during;
        EXPECT_EQ(JsonField(during, "ReaderWatched"), "true") << during;
        std::string after = program_.Dump("after.json");
        EXPECT_EQ(JsonField(after, "MailPresent"), "true") << after;
        EXPECT_EQ(JsonField(after, "ReaderWatched"), "false") << after;
        std::vector<long> mailIcons;
        for (const auto& line : EventsOf(run, "icon"))
            if (JsonField(line, "icon") == "MAIL_ICON")
                mailIcons.push_back(harness_program::Time(line));
        ASSERT_EQ(mailIcons.size(), 1u);
        EXPECT_GE(mailIcons[0], 6000);
        EXPECT_LT(mailIcons[0], 60000) << "the poll came with the reader's end, not the interval";

        ExpectReaped();
    }
}

TEST_F(Reader, ADoubleClickDuringAPollWaitsBehindThePollWaitDialog) {
    // A file of plain text stops the scan with a message box, during which the poll is busy.
    WriteReader(Then::End);
    std::string text;
    for (int i = 0; i < 20; ++i) text += "This file holds no mail at all.\n";
    program_.File("A.MSG", text);
    program_.Config({"MailFile=C:\\*.MSG", "SuspendPoll=TRUE", "MailReader=C:\\reader %s",
                     "Position=100,100", "NoHeaderSize=300,200"});
    // The PollWait dialog opens over the box's button, both being centred; the box is answered
    // by a click on its caption (above the dialog on the 1024 by 768 screen) and Enter.
    auto run = program_.Run({"until messagebox Unknown mail format", "dblclick 200 200",
                             program_.DumpTo("waiting.json"), "click 510 328", "key ENTER",
                             "until exec", "wait 1", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string waiting = program_.Dump("waiting.json");
    EXPECT_EQ(JsonField(waiting, "PollWaitOpen"), "true") << waiting;
    EXPECT_EQ(JsonField(waiting, "ScanBusy"), "true") << waiting;
    EXPECT_EQ(JsonField(waiting, "DeferredRequest"), "3") << waiting;
    auto execs = EventsOf(run, "exec");
    ASSERT_EQ(execs.size(), 1u);
    // The scan ended at 0 with the box; the reader starts on the first tick after it.
    EXPECT_EQ(harness_program::Time(execs[0]), 1000);
    EXPECT_EQ(JsonField(execs[0], "command"), "C:\\reader C:\\*.MSG");
}

TEST_F(Reader, NewMailStartsTheReaderOnlyWithLaunchOnMail) {
    for (bool launch : {true, false}) {
        SCOPED_TRACE(launch);
        WriteReader(Then::End);
        program_.File("INBOX", harness_program::Mailbox(2));
        program_.Config({"MailFile=C:\\INBOX", "SoundOption=3", "MailReader=C:\\reader %s",
                         std::string("LaunchOnMail=") + (launch ? "TRUE" : "FALSE")});
        auto run = program_.Run({"until icon MAIL_ICON", "wait 2", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto execs = EventsOf(run, "exec");
        ASSERT_EQ(execs.size(), launch ? 1u : 0u);
        if (!launch) continue;
        // The first poll at start-up finds the mail, and the reader starts with it.
        EXPECT_EQ(harness_program::Time(execs[0]), 0);
        EXPECT_EQ(JsonField(execs[0], "command"), "C:\\reader C:\\INBOX");
    }
}

} // namespace
