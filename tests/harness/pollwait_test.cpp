// A close that comes while a poll reads the mail files waits behind the PollWait dialog: the
// scan stops at the next line, and the window closes on the first tick after it.
#include <gtest/gtest.h>

#include "harness/program.h"

using harness_program::Program;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

TEST(PollWait, CloseDuringAScanWaitsForTheScanToEnd) {
    Program program;
    // Two files of plain text: each stops the scan with "Unknown mail format", and the message
    // box's loop carries out the script while the scanner is busy.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "This file holds no mail at all.\n";
    program.File("A.TXT", text);
    program.File("B.TXT", text);
    program.Config({"MailFile=C:\\*.TXT"});
    auto run = program.Run({"close", program.DumpTo("waiting.json")});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The scan stopped after the first file.
    auto boxes = EventsOf(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(JsonField(boxes[0], "text"), "Unknown mail format");
    std::string dump = program.Dump("waiting.json");
    EXPECT_EQ(JsonField(dump, "PollWaitOpen"), "true");
    EXPECT_EQ(JsonField(dump, "ScanBusy"), "true");
    EXPECT_EQ(JsonField(dump, "DeferredRequest"), "4");
    EXPECT_EQ(JsonField(dump, "SetupGrayed"), "true");
    EXPECT_EQ(JsonField(dump, "AboutGrayed"), "true");

    // The dialog showed as a window of its own, and the program ended on the first tick after
    // the scan, which ended when the message box was answered.
    std::string main = JsonField(dump, "MainWindow");
    bool dialogShown = false;
    for (const auto& line : EventsOf(run, "window"))
        if (JsonField(line, "window") != main && JsonField(line, "show") == "normal")
            dialogShown = true;
    EXPECT_TRUE(dialogShown);
    auto exits = EventsOf(run, "exit");
    ASSERT_EQ(exits.size(), 1u);
    long scanEnd = harness_program::Time(boxes[0]);
    EXPECT_EQ(harness_program::Time(exits[0]), (scanEnd / 1000 + 1) * 1000);
}

} // namespace
