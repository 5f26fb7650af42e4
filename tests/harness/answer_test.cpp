// Scripts answer message boxes whenever they open: an answer goes to the box open now or, with
// none open, to the next box, and the script goes on at once; "until messagebox" sees a box
// that is open; a box that opens while the script waits stays open for the script's answer.
//
// The boxes here are those of a network poll that finds no WINSOCK.DLL: each poll, the first at
// the start and then one every five seconds of the virtual clock, says "Unable to load
// WINSOCK.DLL" and, once that is answered, "Error or timeout initializing WinSock".
#include <gtest/gtest.h>

#include "harness/program.h"

using harness_program::Program;
using harness_program::Times;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

const char* const kUnable = "Unable to load WINSOCK.DLL";
const char* const kInitializing = "Error or timeout initializing WinSock";

struct Polling : Program {
    Polling() {
        if (!WithoutWinsockLibrary()) ADD_FAILURE() << "cannot copy the program";
        Config({"MessageSource=5", "MailHost=127.0.0.1", "Login=postlet", "NetErrors=TRUE",
                "PollInterval=5"});
    }
};

struct AnswerCase {
    const char* rule;
    std::vector<std::string> script;
    std::vector<long> closed; // when each box closed (its journal line is written then)
    long exit;                // when the program ended
};

TEST(ScriptAnswers, BoxesAreAnsweredWhenTheyOpen) {
    const AnswerCase cases[] = {
        {"a box that opens during a wait stays open for the answer after it",
         {"wait 3", "answer OK", "answer OK", "close"},
         {3000, 3000},
         3000},
        // The third answer finds no box and waits for the next poll's first box; the wait
        // begins at once, and the poll's second box stays open until it ends.
        {"an answer with no box open is kept for the next box, and the script goes on at once",
         {"answer OK", "answer OK", "answer OK", "wait 7", "answer OK", "close"},
         {0, 0, 5000, 7000},
         7000},
        {"until ends while a box with its text is open",
         {"answer OK", "answer OK", "until messagebox Unable to load", "answer OK", "answer OK",
          "close"},
         {0, 0, 5000, 5000},
         5000},
        {"until without a text ends by any box",
         {"answer OK", "answer OK", "until messagebox", "answer OK", "answer OK", "close"},
         {0, 0, 5000, 5000},
         5000},
        {"until sees a box that a kept answer closed as it opened",
         {"answer OK", "answer OK", "answer OK", "until messagebox Unable to load", "answer OK",
          "close"},
         {0, 0, 5000, 5000},
         5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Polling program;
        auto run = program.Run(c.script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Times(run, "messagebox"), c.closed);
        auto boxes = EventsOf(run, "messagebox");
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(JsonField(boxes[i], "text"), i % 2 == 0 ? kUnable : kInitializing);
            EXPECT_EQ(JsonField(boxes[i], "answer"), "OK");
        }
        EXPECT_EQ(Times(run, "exit"), std::vector<long>{c.exit});
        EXPECT_EQ(run.output.find("script line"), std::string::npos) << run.output;
    }
}

// Headless, a box that nothing but the script answers: while an "until" waits for something
// that never comes, the box from the start stays open until the until gives up.
TEST(ScriptAnswers, ABoxStaysOpenWhileTheScriptWaits) {
    Polling program;
    auto run = program.Run({"until title never shown", "answer OK"});
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_TRUE(EventsOf(run, "messagebox").empty());
    EXPECT_EQ(Times(run, "exit"), std::vector<long>{3600 * 1000});
}

// An answer that names no button of the box open now is reported with its line and leaves the
// box to the next answer.
TEST(ScriptAnswers, AnAnswerTheBoxCannotTakeIsReported) {
    Polling program;
    auto run = program.Run({"wait 1", "answer YES", "wait 1", "answer OK", "answer OK", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("script line 2: answer YES: the message box has no such button"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Times(run, "messagebox"), (std::vector<long>{2000, 2000}));
}

// A request that waits for a busy poll opens the modeless PollWait dialog in the middle of the
// screen, over the button of the box that keeps the poll busy: the answer still goes to the box,
// and the About dialog asked for opens on the tick after the poll.
TEST(ScriptAnswers, AnAnswerReachesTheBoxUnderTheWaitDialog) {
    Program program;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "This file holds no mail at all.\n";
    program.File("A.MSG", text);
    program.Config({"MailFile=C:\\*.MSG", "SuspendPoll=TRUE"});
    auto run = program.Run({"until messagebox Unknown mail format", "syscommand 3",
                            program.DumpTo("waiting.json"), "answer OK", "wait 2",
                            program.DumpTo("open.json"), "control 1 click", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("script line"), std::string::npos) << run.output;
    EXPECT_EQ(JsonField(program.Dump("waiting.json"), "PollWaitOpen"), "true");
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(JsonField(boxes[0], "answer"), "OK");
    EXPECT_EQ(Times(run, "messagebox"), std::vector<long>{0});
    std::string open = program.Dump("open.json");
    EXPECT_EQ(JsonField(open, "PollWaitOpen"), "false") << open;
    EXPECT_EQ(JsonField(open, "caption"), "About Postlet ") << open;
}

} // namespace
