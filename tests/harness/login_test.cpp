// The Login dialog, opened from Setup's "Lo&gin..." through the real input path: the fields each
// message source uses, OK storing the texts with their expanded forms, a failed expansion keeping
// the dialog open on its field, and Cancel putting everything back.
#include <gtest/gtest.h>

#include "harness/program.h"
#include "harness/setup_dialog.h"

using harness_program::Program;
using setup_dialog::Caption;
using setup_dialog::Configured;
using setup_dialog::Enabled;
using setup_dialog::ExpectFields;
using setup_dialog::Focused;
using setup_dialog::Visible;
using testing_support::EventsOf;
using testing_support::JsonField;

namespace {

TEST(LoginDialog, FieldsPerSource) {
    struct Row {
        int source;
        bool hostShown, pathShown, hostEnabled, mailboxEnabled;
    };
    const Row rows[] = {
        {2, true, false, false, false}, {3, true, false, false, false},
        {4, false, true, true, false},  {5, true, false, true, false},
        {6, true, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("source " + std::to_string(row.source));
        Program program;
        Configured(program);
        auto run =
            program.Run({"syscommand 2", "control " + std::to_string(119 + row.source) + " click",
                         "control 147 click", program.DumpTo("login.json"), "control 2 click",
                         "control 2 click", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string dump = program.Dump("login.json");
        EXPECT_EQ(Caption(dump), "Login information");
        EXPECT_EQ(Visible(dump, 103), row.hostShown);
        EXPECT_EQ(Visible(dump, 104), row.pathShown);
        EXPECT_EQ(Enabled(dump, 103), row.hostEnabled);
        EXPECT_EQ(Enabled(dump, 105), row.hostEnabled);
        EXPECT_EQ(Enabled(dump, 106), row.mailboxEnabled);
        EXPECT_EQ(Enabled(dump, 107), row.mailboxEnabled);
        // Only the network sources have a connection to secure.
        EXPECT_EQ(Enabled(dump, 109), row.source >= 5);
        EXPECT_EQ(Enabled(dump, 110), row.source >= 5);
        EXPECT_EQ(setup_dialog::Field(dump, 110, "text"), "None");
        EXPECT_TRUE(Enabled(dump, 101));
        EXPECT_TRUE(Enabled(dump, 102));
        // The password's text never reaches the dump.
        EXPECT_EQ(setup_dialog::Field(dump, 102, "password"), "true");
        EXPECT_TRUE(Focused(dump, 101));
    }
}

TEST(LoginDialog, OkStoresTheTextsAndSetupOkKeepsThem) {
    Program program;
    program.Environment("MAILSERVER", "mail.example.org");
    Configured(program);
    auto run = program.Run({"syscommand 2", "control 125 click", "control 147 click",
                            "control 101 settext me", "control 102 settext pa$$word",
                            "control 105 settext $MAILSERVER$", "control 107 settext Archive",
                            "control 1 click", program.DumpTo("stored.json"), "control 1 click",
                            program.DumpTo("applied.json"), "answer NO", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string stored = program.Dump("stored.json");
    EXPECT_EQ(Caption(stored), "Postlet Setup");
    ExpectFields(stored, {{"Login", "me"},
                          {"MailHost", "$MAILSERVER$"},
                          {"MailHostExpanded", "mail.example.org"},
                          {"IMAPMailBox", "Archive"},
                          {"IMAPMailBoxExpanded", "Archive"}});
    std::string applied = program.Dump("applied.json");
    ExpectFields(applied,
                 {{"MessageSource", "6"}, {"SetupChanged", "true"}, {"DialogOpen", "false"}});
}

// The password is used as typed: "$x$" in it is no reference to a variable (which would say
// "Invalid environment variable"), Save writes it, and the next start has a password for POP3
// (its network errors kept quiet, as the host does not exist).
TEST(LoginDialog, APasswordWithDollarSignsIsStoredAsTyped) {
    Program program;
    Configured(program);
    auto run = program.Run({"syscommand 2", "control 124 click", "control 147 click",
                            "control 101 settext me", "control 102 settext pa$x$word",
                            "control 105 settext mail.example.org", "control 1 click",
                            "control 131 click", "control 101 click", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(EventsOf(run, "messagebox").empty()) << run.output;
    auto again =
        program.Run({"syscommand 2", "control 1 click", program.DumpTo("again.json"), "close"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(EventsOf(again, "messagebox").empty()) << again.output;
    EXPECT_EQ(JsonField(program.Dump("again.json"), "MessageSource"), "5");
}

TEST(LoginDialog, AFailedExpansionKeepsTheDialogOpenOnItsField) {
    struct Row {
        int edit;
        const char* text;
    };
    for (const Row& row : {Row{101, "$NOSUCHVARIABLE$"}, Row{105, "$NOSUCHVARIABLE$"},
                           Row{107, "$NOSUCHVARIABLE$"}}) {
        SCOPED_TRACE(row.edit);
        Program program;
        Configured(program, {"Login=before", "MailHost=host.before", "IMAPMailBox=Before"});
        auto run = program.Run({"syscommand 2", "control 125 click", "control 147 click",
                                "control " + std::to_string(row.edit) + " settext " + row.text,
                                "control 1 click", "until messagebox Invalid environment variable",
                                "answer OK", program.DumpTo("open.json"), "control 2 click",
                                program.DumpTo("cancelled.json"), "control 2 click", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string open = program.Dump("open.json");
        EXPECT_EQ(Caption(open), "Login information");
        EXPECT_TRUE(Focused(open, row.edit));
        // Cancel put back the texts and their expanded forms.
        std::string cancelled = program.Dump("cancelled.json");
        EXPECT_EQ(Caption(cancelled), "Postlet Setup");
        ExpectFields(cancelled, {{"Login", "before"},
                                 {"LoginExpanded", "before"},
                                 {"MailHost", "host.before"},
                                 {"MailHostExpanded", "host.before"},
                                 {"IMAPMailBox", "Before"},
                                 {"IMAPMailBoxExpanded", "Before"}});
    }
}

// The security list shows the setting, its choice is stored by OK and saved with the setup, and
// the Login dialog's Cancel and Setup's Cancel each put the setting back. (The programs start on
// the mail file and are switched to a network source in Setup, since a network source's poll at
// start would keep Setup closed.)
TEST(LoginDialog, SecurityIsChosenFromTheListAndCancelPutsItBack) {
    struct Row {
        const char* name;
        const char* login; // how the Login dialog ends
        const char* setup; // how Setup ends
        const char* security;
    };
    const Row rows[] = {
        {"both OK", "control 1 click", "control 1 click", "2"},
        {"Login cancelled", "control 2 click", "control 1 click", "1"},
        {"Setup cancelled", "control 1 click", "control 2 click", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Program program;
        Configured(program, {"Login=me", "MailHost=mail.example.org", "Security=1"});
        auto run = program.Run({"syscommand 2", "control 125 click", "control 147 click",
                                program.DumpTo("open.json"), "control 110 select 2",
                                program.DumpTo("chosen.json"), row.login, row.setup,
                                program.DumpTo("applied.json"), "answer NO", "close"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(setup_dialog::Field(program.Dump("open.json"), 110, "text"), "STARTTLS");
        EXPECT_EQ(setup_dialog::Field(program.Dump("chosen.json"), 110, "text"), "SSL/TLS");
        EXPECT_EQ(JsonField(program.Dump("applied.json"), "Security"), row.security);
    }
    // A change alone is a change of the setup, saved and read back at the next start. The
    // poll at start meets a refused connection and ends at once, unreported.
    Program program;
    // "5EC2A2" is the stored form of the password "pw".
    Configured(program, {"MessageSource=5", "Login=me", "Password=5EC2A2", "MailHost=127.0.0.1:1",
                         "NetErrors=FALSE", "PollInterval=300"});
    auto run = program.Run({"wait 2", "syscommand 2", "control 147 click", "control 110 select 1",
                            "control 1 click", "control 1 click", program.DumpTo("changed.json"),
                            "wait 2", "syscommand 2", "control 131 click", "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(JsonField(program.Dump("changed.json"), "Security"), "1");
    EXPECT_EQ(JsonField(program.Dump("changed.json"), "SetupChanged"), "true");
    auto again = program.Run({program.DumpTo("again.json"), "close"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(JsonField(program.Dump("again.json"), "Security"), "1");
}

// What the Login dialog's OK stored is undone by Setup's Cancel.
TEST(LoginDialog, SetupCancelUndoesTheLoginDialog) {
    Program program;
    Configured(program, {"Login=before"});
    auto run = program.Run({"syscommand 2", "control 124 click", "control 147 click",
                            "control 101 settext after", "control 1 click", "control 2 click",
                            program.DumpTo("cancelled.json"), "close"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string cancelled = program.Dump("cancelled.json");
    ExpectFields(cancelled,
                 {{"Login", "before"}, {"LoginExpanded", "before"}, {"MessageSource", "0"}});
}

} // namespace
