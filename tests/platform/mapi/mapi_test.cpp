// MAPI.DLL as a program uses it: loaded by file name, bound by name, logged on to a profile of
// MAPI.INI in the Windows directory, walking and reading a Maildir that the test writes. Every
// peek leaves the Maildir as it was, byte for byte and name for name.
#include <gtest/gtest.h>

#include <mapi.h>
#include <win16/maildir.h>
#include <win16/password_hash.h>
#include <windows.h>

#include "harness/script.h"
#include "platform/kernel/scoped_environment.h"
#include "support/mail_store.h"
#include "support/test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kernel_tests::ScopedVariable;
using test_mail_store::Mail;
using testing_support::TempDir;

namespace {

// ASSERT_NE returns from Bind only, so after one missing entry point SetUp still binds the names
// that follow. The fatal failure is recorded all the same, and gtest then skips the test body, so
// no test calls through a null pointer.
template <typename T> void Bind(HINSTANCE library, const char* name, T& entry) {
    entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    ASSERT_NE(entry, nullptr) << name;
}

// Every file below a folder with its bytes: what "unchanged" means for a Maildir.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            // A folder gets a trailing slash and no bytes, so an empty folder that appears or goes
            // shows up as a difference, and a folder can't be taken for an empty file of the same
            // name.
            files[relative + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[relative] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// Gives each test its own Maildir, Windows directory and freshly bound entry points. SetUp leaves
// session_ at 0. Tests either call LogOn, whose session TearDown closes, or keep a local session
// that they must log off themselves.
class MapiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(windows_.path());
        test_mail_store::MakeMaildir(Maildir());
        auto hash = win16::password::Hash("secret");
        // A fatal failure here leaves SetUp at once, so the empty optional is not dereferenced
        // when the INI text is built.
        ASSERT_TRUE(hash.has_value());
        WriteIni("[MAPI]\nDefaultProfile=Mail\n[Mail]\nMaildir=" + Maildir().string() +
                 "\nPassword=" + *hash + "\n");
        library_ = LoadLibrary("MAPI.DLL");
        // LoadLibrary answers a value of 32 or less as an error code rather than a handle, which
        // is why TearDown makes the same comparison before it frees the library.
        ASSERT_GT(library_, 32);
        Bind(library_, "MAPILogon", logon_);
        Bind(library_, "MAPILogoff", logoff_);
        Bind(library_, "MAPIFindNext", findNext_);
        Bind(library_, "MAPIReadMail", readMail_);
        Bind(library_, "MAPIFreeBuffer", freeBuffer_);
    }
    void TearDown() override {
        // The logoff comes before FreeLibrary because logoff_ points into the library's code.
        if (session_ != 0) logoff_(session_, 0, 0, 0);
        if (library_ > 32) FreeLibrary(library_);
    }

    fs::path Maildir() const { return dir_.path() / "Maildir"; }
    // Replaces the whole file. The stream is a temporary, so the text is flushed and the file
    // closed by the end of the statement, before the library can read it.
    void WriteIni(const std::string& text) { std::ofstream(windows_.path() / "MAPI.INI") << text; }
    // The file name is the time followed by the tail: 1700000500 with the default tail is
    // 1700000500.M1P1.host. The tests compare the string that comes back with the IDs that MAPI
    // gives.
    std::string Deliver(long time, const std::string& text, const char* flags = nullptr,
                        const std::string& tail = ".M1P1.host") {
        return test_mail_store::Deliver(Maildir(), time, text, flags, tail);
    }
    // A failed assertion leaves only this helper. The test body goes on with session_ at 0, so
    // later failures in the same test may just follow from this one.
    void LogOn() {
        ASSERT_EQ(
            logon_(0, const_cast<LPSTR>("Mail"), const_cast<LPSTR>("secret"), 0, 0, &session_),
            SUCCESS_SUCCESS);
        ASSERT_NE(session_, 0u);
    }
    // Walks the whole inbox as the notifier does; answers the IDs and the walk's final result.
    std::vector<std::string> Walk(FLAGS flags, ULONG* end = nullptr) {
        std::vector<std::string> ids;
        // An empty seed asks for the first message. From then on the ID just found becomes the
        // seed for the next call.
        char seed[MAPI_MESSAGE_ID_SIZE] = "";
        char id[MAPI_MESSAGE_ID_SIZE];
        ULONG result;
        // Any result but success ends the loop, an error as well as the normal end. A caller that
        // must tell them apart passes end and compares it with MAPI_E_NO_MESSAGES.
        while ((result = findNext_(session_, 0, nullptr, seed, flags, 0, id)) == SUCCESS_SUCCESS) {
            // The ID and its closing null must fit the buffer; the strcpy into seed, which has the
            // same size, depends on it.
            EXPECT_LT(std::strlen(id), sizeof id);
            ids.push_back(id);
            std::strcpy(seed, id);
        }
        if (end != nullptr) *end = result;
        return ids;
    }
    // Peeks at the envelope of one message.
    lpMapiMessage Peek(const std::string& id, ULONG* result = nullptr) {
        // Starts as null so that a failed read hands null to the caller. A message that does come
        // back belongs to the caller, who gives it to freeBuffer_.
        lpMapiMessage message = nullptr;
        ULONG r = readMail_(session_, 0, const_cast<LPSTR>(id.c_str()),
                            MAPI_ENVELOPE_ONLY | MAPI_PEEK, 0, &message);
        if (result != nullptr) *result = r;
        return message;
    }

    // The order of the members matters: windir_ is built from windows_.path(), so windows_ must be
    // declared first. Destruction runs the other way, and the variables go before the directories
    // do.
    TempDir dir_;
    TempDir windows_;
    ScopedVariable windir_{"POSTLET_WINDIR", windows_.path().string()};
    // The expected dates are fixed strings, so the local time zone must not shift them.
    ScopedVariable tz_{"TZ", "UTC"};
    ScopedVariable path_{"POSTLET_PATH", POSTLET_BINARY_DIR};
    HINSTANCE library_ = 0;
    LHANDLE session_ = 0;
    LPMAPILOGON logon_ = nullptr;
    LPMAPILOGOFF logoff_ = nullptr;
    LPMAPIFINDNEXT findNext_ = nullptr;
    LPMAPIREADMAIL readMail_ = nullptr;
    LPMAPIFREEBUFFER freeBuffer_ = nullptr;
};

TEST_F(MapiTest, LogonChecksProfileAndPasswordAndOpensTheSpooler) {
    struct Case {
        const char* profile;
        const char* password;
        ULONG result;
    } cases[] = {
        {"Mail", "secret", SUCCESS_SUCCESS},
        {"mail", "secret", SUCCESS_SUCCESS}, // profile names match as INI sections do
        {"", "secret", SUCCESS_SUCCESS},     // the default profile
        {"Mail", "Secret", MAPI_E_LOGIN_FAILURE},
        {"Mail", "", MAPI_E_LOGIN_FAILURE},
        {"Other", "secret", MAPI_E_LOGIN_FAILURE},
        {"MAPI", "secret", MAPI_E_LOGIN_FAILURE},
    };
    // The last row names a section that the INI file does have, but [MAPI] holds the settings and
    // is no profile. It gets the same answer as an unknown profile or a wrong password.
    for (const auto& c : cases) {
        LHANDLE session = 0;
        ULONG result =
            logon_(0, const_cast<LPSTR>(c.profile), const_cast<LPSTR>(c.password), 0, 0, &session);
        EXPECT_EQ(result, c.result) << c.profile << "/" << c.password;
        // The handle is nonzero exactly when the logon succeeds, so a refused logon leaves nothing
        // to log off.
        EXPECT_EQ(session != 0, c.result == SUCCESS_SUCCESS) << c.profile;
        if (session == 0) {
            // The spooler window stands for an open session: a refused logon must not create it,
            // and the logoff below must take it away.
            EXPECT_EQ(FindWindow(nullptr, "MS Mail Spooler (auto)"), 0);
            continue;
        }
        HWND spooler = FindWindow(nullptr, "MS Mail Spooler (auto)");
        EXPECT_NE(spooler, 0);
        EXPECT_NE(GetClassWord(spooler, GCW_HICON), 0);
        EXPECT_EQ(logoff_(session, 0, 0, 0), SUCCESS_SUCCESS);
        EXPECT_EQ(FindWindow(nullptr, "MS Mail Spooler (auto)"), 0);
        // The handle is dead after its first logoff; using it again is reported as an invalid
        // session.
        EXPECT_EQ(logoff_(session, 0, 0, 0), static_cast<ULONG>(MAPI_E_INVALID_SESSION));
    }
    // With no place to store the session the call fails as a whole, whatever the profile and
    // password.
    EXPECT_EQ(logon_(0, nullptr, nullptr, 0, 0, nullptr), static_cast<ULONG>(MAPI_E_FAILURE));
}

// Under MAPI_LOGON_UI a wrong or missing login is asked of the user in the provider's own dialog
// until it is right or the user cancels; a right login opens no dialog.
TEST_F(MapiTest, TheLogonDialogAsksUntilTheLoginIsRightOrCancelled) {
    // In the scripts control 101 takes the profile, 102 the password, 1 accepts and 2 cancels. A
    // row's script holds one round of answers for each time the dialog should ask: "wrong twice"
    // has a wrong password and a click, then the right one and a click.
    struct Case {
        const char* name;
        const char* profile;
        const char* password;
        std::vector<std::string> script;
        ULONG result;
    } cases[] = {
        {"cancel", "Mail", "wrong", {"control 2 click"}, MAPI_E_USER_ABORT},
        {"password typed",
         "Mail",
         "",
         {"control 102 settext secret", "control 1 click"},
         SUCCESS_SUCCESS},
        {"wrong twice",
         "Mail",
         "x",
         {"control 102 settext y", "control 1 click", "control 102 settext secret",
          "control 1 click"},
         SUCCESS_SUCCESS},
        {"profile typed",
         "Nobody",
         "secret",
         {"control 101 settext Mail", "control 102 settext secret", "control 1 click"},
         SUCCESS_SUCCESS},
        {"right at once", "Mail", "secret", {}, SUCCESS_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers are queued before the call, because the logon doesn't return until the
        // dialog has been dealt with.
        for (const auto& line : c.script) win16::harness::AddScriptLine(line);
        LHANDLE session = 0;
        EXPECT_EQ(logon_(0, const_cast<LPSTR>(c.profile), const_cast<LPSTR>(c.password),
                         MAPI_LOGON_UI, 0, &session),
                  c.result);
        // Lines left over would mean that the dialog closed too early, for instance by accepting
        // the wrong password y in "wrong twice".
        EXPECT_TRUE(win16::harness::ScriptFinished()) << "the dialog took every answer";
        // Drops what a failed case may have left, so that its answers don't reach the next case's
        // dialog.
        win16::harness::ClearScript();
        EXPECT_EQ(FindWindow(nullptr, "Mail Sign In"), 0);
        EXPECT_EQ(session != 0, c.result == SUCCESS_SUCCESS);
        if (session != 0) {
            EXPECT_EQ(logoff_(session, 0, 0, 0), SUCCESS_SUCCESS);
        }
    }
}

TEST_F(MapiTest, TheProfileCommandStoresOnlyAHashThatLogsOn) {
    // The password goes in on standard input with a newline after it. The logon below with plain
    // "new pass" shows that the newline did not become part of the password.
    std::string command = "printf 'new pass\\n' | POSTLET_WINDIR='" + windows_.path().string() +
                          "' " POSTLET_BINARY_DIR "/postlet-mapi-profile --default Other '" +
                          Maildir().string() + "' >/dev/null";
    // The shell reports the status of the last command in a pipe, so this is the exit code of the
    // profile program and not that of printf.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(windows_.path() / "MAPI.INI");
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The password must not stand in the file as it was typed.
    EXPECT_EQ(ini.find("new pass"), std::string::npos);
    EXPECT_NE(ini.find("DefaultProfile=Other"), std::string::npos);
    LHANDLE session = 0;
    // The null profile name makes the logon go through DefaultProfile, so this one call checks the
    // new default, the stored Maildir and the new hash together.
    EXPECT_EQ(logon_(0, nullptr, const_cast<LPSTR>("new pass"), 0, 0, &session), SUCCESS_SUCCESS);
    EXPECT_EQ(logoff_(session, 0, 0, 0), SUCCESS_SUCCESS);
    // The profile that was there before keeps its password.
    EXPECT_EQ(logon_(0, const_cast<LPSTR>("Mail"), const_cast<LPSTR>("secret"), 0, 0, &session),
              SUCCESS_SUCCESS);
    EXPECT_EQ(logoff_(session, 0, 0, 0), SUCCESS_SUCCESS);
    // MAPI is the name of the section that holds DefaultProfile, so it can't serve as a profile
    // too. With /dev/null as input the command meets the end of file instead of waiting for a
    // password.
    std::string bad = POSTLET_BINARY_DIR "/postlet-mapi-profile MAPI /x </dev/null 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

// The name and password are right, so the answer is the general failure and not
// MAPI_E_LOGIN_FAILURE. The folder has to be removed here because SetUp made it for every test.
TEST_F(MapiTest, AProfileWhoseMaildirIsMissingFailsTheLogon) {
    fs::remove_all(Maildir());
    LHANDLE session = 0;
    EXPECT_EQ(logon_(0, const_cast<LPSTR>("Mail"), const_cast<LPSTR>("secret"), 0, 0, &session),
              static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_EQ(session, 0u);
}

// The messages are delivered out of time order, so a walk in creation order would give a, b, c, d
// instead of b, c, a, d. Only an S among the flags makes a message read: c with FR still counts as
// unread, d with RS does not.
TEST_F(MapiTest, WalksNewAndCurInDeliveryOrderAndFiltersUnread) {
    std::string a = Deliver(1700000300, Mail("A <a@x>", "third"));
    std::string b = Deliver(1700000100, Mail("B <b@x>", "first"), "S");
    std::string c = Deliver(1700000200, Mail("C <c@x>", "second"), "FR");
    std::string d = Deliver(1700000400, Mail("D <d@x>", "fourth"), "RS");
    Deliver(1700000500, Mail("T <t@x>", "not yet delivered"));
    // A file in tmp is still being delivered and must not appear in the walk.
    fs::rename(Maildir() / "new" / "1700000500.M1P1.host", Maildir() / "tmp" / "1700000500.x");
    std::ofstream(Maildir() / "new" / ".hidden") << "not a message";
    LogOn();
    // Taken after the logon, so it covers only what the walks and the refused calls do.
    auto before = Snapshot(Maildir());

    ULONG end = 0;
    EXPECT_EQ(Walk(MAPI_GUARANTEE_FIFO, &end), (std::vector<std::string>{b, c, a, d}));
    EXPECT_EQ(end, static_cast<ULONG>(MAPI_E_NO_MESSAGES));
    EXPECT_EQ(Walk(MAPI_GUARANTEE_FIFO | MAPI_UNREAD_ONLY), (std::vector<std::string>{c, a}));

    char id[MAPI_MESSAGE_ID_SIZE];
    // A seed that isn't empty and matches no message is an error; it doesn't start the walk from
    // the beginning.
    EXPECT_EQ(findNext_(session_, 0, nullptr, const_cast<LPSTR>("no-such-id"), 0, 0, id),
              static_cast<ULONG>(MAPI_E_INVALID_MESSAGE));
    // Only one session is open, so a different handle number must be refused even though the
    // library has a valid session.
    EXPECT_EQ(findNext_(session_ + 2, 0, nullptr, nullptr, 0, 0, id),
              static_cast<ULONG>(MAPI_E_INVALID_SESSION));
    EXPECT_EQ(Snapshot(Maildir()), before);
}

// Each message carries one form of header: a quoted name with a comma, encoded words, a name in
// parentheses after the address with raw eight-bit text in the subject, no values at all, and a
// folded subject with a stray line after it.
TEST_F(MapiTest, PeekGivesTheEnvelopeAndChangesNothing) {
    std::string plain = Deliver(1796637600, Mail("\"Doe, Jane\" <jane@example.org>", "Hello"));
    // White space between two neighbouring encoded words is dropped, so the blank before "aus"
    // comes from the underscore in the second word. The two words use different character sets and
    // must still end up in one.
    std::string encoded = Deliver(1796637660,
                                  Mail("=?UTF-8?Q?J=C3=BCrgen?= <j@example.org>",
                                       "=?ISO-8859-1?B?R3L832U=?= =?UTF-8?Q?_aus_K=C3=B6ln?="),
                                  "S");
    std::string bare = Deliver(1796637720, Mail("bob@example.org (Bob Smith)", "Grüße"));
    std::string none = Deliver(1796637780, Mail("", ""));
    // The continuation line joins the subject with a single space. The line without a colon is
    // passed over and doesn't stop the reader from finding From after it. An address with no name
    // serves as the name.
    std::string folded = Deliver(
        1796637840, "Subject: a long\r\n subject\r\nnot a header line\r\nFrom: <x@y>\r\n\r\n");
    LogOn();
    auto before = Snapshot(Maildir());

    // Expected text is in the single-byte Windows character set, ü as FC. The literals break after
    // \xDF because the e that follows would otherwise be read as one more hex digit. The dates
    // follow the delivery times: 1796637600 is 10:00 UTC on 7 December 2026, and each later
    // message comes 60 seconds after the one before.
    struct Case {
        std::string id;
        const char* from; // null: no originator
        const char* subject;
        const char* date;
        bool unread;
    } cases[] = {
        {plain, "Doe, Jane", "Hello", "2026/12/07 10:00", true},
        {encoded, "J\xFCrgen",
         "Gr\xFC\xDF"
         "e aus K\xF6ln",
         "2026/12/07 10:01", false},
        {bare, "Bob Smith",
         "Gr\xFC\xDF"
         "e",
         "2026/12/07 10:02", true},
        {none, nullptr, nullptr, "2026/12/07 10:03", true},
        {folded, "x@y", "a long subject", "2026/12/07 10:04", true},
    };
    for (const auto& c : cases) {
        ULONG result = 0;
        lpMapiMessage m = Peek(c.id, &result);
        ASSERT_EQ(result, SUCCESS_SUCCESS) << c.id;
        ASSERT_NE(m, nullptr);
        // A missing sender or subject is a null pointer, not an empty string, so a program must
        // test for it before reading.
        if (c.from == nullptr) {
            EXPECT_EQ(m->lpOriginator, nullptr) << c.id;
        } else {
            ASSERT_NE(m->lpOriginator, nullptr) << c.id;
            EXPECT_STREQ(m->lpOriginator->lpszName, c.from) << c.id;
            EXPECT_EQ(m->lpOriginator->ulRecipClass, static_cast<ULONG>(MAPI_ORIG));
        }
        if (c.subject == nullptr)
            EXPECT_EQ(m->lpszSubject, nullptr) << c.id;
        else
            EXPECT_STREQ(m->lpszSubject, c.subject) << c.id;
        EXPECT_STREQ(m->lpszDateReceived, c.date) << c.id;
        EXPECT_EQ((m->flFlags & MAPI_UNREAD) != 0, c.unread) << c.id;
        EXPECT_EQ(m->lpszNoteText, nullptr); // envelope only
        EXPECT_EQ(freeBuffer_(m), SUCCESS_SUCCESS);
        // The library must know which buffers it has handed out and not yet freed. An address it
        // has already released, or the address of a local variable as below, is answered with a
        // failure.
        EXPECT_EQ(freeBuffer_(m), static_cast<ULONG>(MAPI_E_FAILURE)) << "double free";
        // Compared after each message, so that a change is blamed on the peek that made it.
        EXPECT_EQ(Snapshot(Maildir()), before) << c.id;
    }
    int foreign = 0;
    EXPECT_EQ(freeBuffer_(&foreign), static_cast<ULONG>(MAPI_E_FAILURE));
    ULONG result = 0;
    EXPECT_EQ(Peek("unknown", &result), nullptr);
    EXPECT_EQ(result, static_cast<ULONG>(MAPI_E_INVALID_MESSAGE));
}

// The flags are 0, so the body is fetched and the message is marked as read, the opposite of what
// Peek asks for.
TEST_F(MapiTest, AReadWithoutPeekMarksTheMessageReadAsMaildirSays) {
    std::string fresh = Deliver(1700000100, Mail("A <a@x>", "new one"));
    std::string flagged = Deliver(1700000200, Mail("B <b@x>", "flagged"), "F");
    LogOn();
    for (const std::string& id : {fresh, flagged}) {
        lpMapiMessage m = nullptr;
        ASSERT_EQ(readMail_(session_, 0, const_cast<LPSTR>(id.c_str()), 0, 0, &m), SUCCESS_SUCCESS);
        // The flag tells the state before this read, although the same call marks the message as
        // read.
        EXPECT_TRUE(m->flFlags & MAPI_UNREAD); // it was unread when read
        EXPECT_STREQ(m->lpszNoteText, "Body line.\r\n");
        freeBuffer_(m);
    }
    EXPECT_TRUE(fs::is_empty(Maildir() / "new"));
    // Reading moves the message from new to cur and adds S. The flags already there stay, and
    // Maildir wants them in alphabetical order, so F becomes FS.
    EXPECT_TRUE(fs::exists(Maildir() / "cur" / (fresh + ":2,S")));
    EXPECT_TRUE(fs::exists(Maildir() / "cur" / (flagged + ":2,FS")));
    EXPECT_TRUE(Walk(MAPI_UNREAD_ONLY).empty());
    // An ID is the part of the file name before ":2,", which neither the move nor the new flag
    // changes.
    EXPECT_EQ(Walk(0), (std::vector<std::string>{fresh, flagged})); // IDs outlive the rename
}

TEST_F(MapiTest, AHundredAndFiftyMessagesWithLongNamesKeepStableIds) {
    std::vector<std::string> expected;
    // Ten digits of time and this tail of 89 characters make a name of 99. Every third message
    // gets one, and Walk checks that its ID still fits the buffer.
    std::string longTail = "." + std::string(80, 'h') + ".example";
    // The times rise by one second, so delivery order is the order of i and ids[i] must be message
    // i.
    for (int i = 0; i < 150; ++i) {
        std::string unique =
            Deliver(1700000000 + i, Mail("S <s@x>", test_mail_store::NumberedSubject(i)),
                    i % 2 ? "S" : nullptr, i % 3 ? ".M1P1.host" : longTail);
        expected.push_back(unique);
    }
    LogOn();
    auto before = Snapshot(Maildir());
    auto ids = Walk(MAPI_GUARANTEE_FIFO);
    ASSERT_EQ(ids.size(), 150u);
    EXPECT_EQ(ids, Walk(MAPI_GUARANTEE_FIFO));
    for (size_t i = 0; i < ids.size(); ++i) {
        lpMapiMessage m = Peek(ids[i]);
        ASSERT_NE(m, nullptr) << i;
        // The subject proves that the ID leads back to message i. For the long names this is the
        // only such check, since their IDs are not compared with the file name.
        EXPECT_EQ(m->lpszSubject, test_mail_store::NumberedSubject(i));
        freeBuffer_(m);
        if (i % 3) {
            EXPECT_EQ(ids[i], expected[i]); // short names are their own IDs
        }
    }
    // The odd numbers were delivered with S, which leaves the 75 even ones unread.
    EXPECT_EQ(Walk(MAPI_UNREAD_ONLY).size(), 75u);
    EXPECT_EQ(Snapshot(Maildir()), before);
}

TEST_F(MapiTest, AMessageDeletedDuringTheWalkIsPassedOver) {
    std::string first = Deliver(1700000100, Mail("A <a@x>", "1"));
    std::string second = Deliver(1700000200, Mail("B <b@x>", "2"));
    std::string third = Deliver(1700000300, Mail("C <c@x>", "3"));
    LogOn();
    char id[MAPI_MESSAGE_ID_SIZE];
    // A null seed starts at the first message, just as the empty string in Walk does.
    ASSERT_EQ(findNext_(session_, 0, nullptr, nullptr, 0, 0, id), SUCCESS_SUCCESS);
    EXPECT_EQ(std::string(id), first);
    // The next message goes before the walk reaches it.
    fs::remove(Maildir() / "new" / second);
    char next[MAPI_MESSAGE_ID_SIZE];
    // The seed still exists but the message after it doesn't; the walk must give the third and not
    // stop or fail at the gap.
    ASSERT_EQ(findNext_(session_, 0, nullptr, id, 0, 0, next), SUCCESS_SUCCESS);
    EXPECT_EQ(std::string(next), third);
    // The seed itself goes: the walk goes on after the place it had.
    Deliver(1700000400, Mail("D <d@x>", "4"));
    fs::remove(Maildir() / "new" / third);
    // The seed's file is gone, yet it is accepted, unlike "no-such-id" in the walk test, because
    // the session has already given out this ID. The fourth message was delivered after the logon,
    // so the walk sees mail that arrives while it runs.
    ASSERT_EQ(findNext_(session_, 0, nullptr, next, 0, 0, id), SUCCESS_SUCCESS);
    EXPECT_EQ(std::string(id), "1700000400.M1P1.host");
    ULONG result = 0;
    // A deleted message can still mark a place in the walk, but it can't be read any more.
    EXPECT_EQ(Peek(third, &result), nullptr);
    EXPECT_EQ(result, static_cast<ULONG>(MAPI_E_INVALID_MESSAGE));
}

// The folder vanishes after a good logon. The walk must answer MAPI_E_FAILURE and not
// MAPI_E_NO_MESSAGES, which would look like an empty inbox. TearDown then logs off with the folder
// still gone.
TEST_F(MapiTest, AVanishedMaildirAnswersFailureNotACrash) {
    Deliver(1700000100, Mail("A <a@x>", "1"));
    LogOn();
    fs::remove_all(Maildir());
    char id[MAPI_MESSAGE_ID_SIZE];
    EXPECT_EQ(findNext_(session_, 0, nullptr, nullptr, 0, 0, id),
              static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_EQ(Peek("1700000100.M1P1.host"), nullptr);
}

// Calls the header parser directly, with no library or session. The has... flags tell a header
// that is absent from one that is there but empty: "From:" alone gives hasFrom with an empty name.
TEST(MaildirEnvelope, MalformedHeadersGiveWhatCanBeRead) {
    struct Case {
        const char* header;
        bool hasFrom;
        const char* from;
        bool hasSubject;
        const char* subject;
    } cases[] = {
        {"", false, "", false, ""},
        {"no colon here\nSubject:x\n", false, "", true, "x"},
        {": empty name\nFrom:\n", true, "", false, ""},
        {"From: <>\nSubject: =?bogus?Q?x?= y\n", true, "", true, "x y"},
        {"From: Ann <a@x\nSubject: =?UTF-8?B?broken\n", true, "Ann <a@x", true, "=?UTF-8?B?broken"},
        {"Subject: first\nSubject: second\n", false, "", true, "first"},
        {"Subject: cut =?UTF-8?Q?=C3?=\n", false, "", true, "cut ?"},
        {"\n\nSubject: after the body begins\n", false, "", false, ""},
        {" folded first line\nFROM: \"Q \\\"uoted\\\"\" <q@x>\n", true, "Q \"uoted\"", false, ""},
    };
    // The rules behind the rows: the first of two subjects wins, a blank line ends the headers,
    // names of headers match in any case, and a folded line with nothing before it is ignored. An
    // encoded word with no end stays as written, an unknown character set keeps its plain text,
    // and half a UTF-8 character becomes a question mark.
    for (const auto& c : cases) {
        auto e = win16::maildir::ParseEnvelope(c.header);
        EXPECT_EQ(e.hasFrom, c.hasFrom) << c.header;
        EXPECT_EQ(e.fromName, c.from) << c.header;
        EXPECT_EQ(e.hasSubject, c.hasSubject) << c.header;
        EXPECT_EQ(e.subject, c.subject) << c.header;
    }
}

TEST(PasswordHash, SaltedHashesMatchOnlyTheirPassword) {
    // "!" is outside the hashes' alphabet, so the password can never turn up in one by chance.
    auto one = win16::password::Hash("pw!");
    // The same password is hashed twice, so only the salt can make the results differ.
    auto two = win16::password::Hash("pw!");
    ASSERT_TRUE(one && two);
    EXPECT_NE(*one, *two); // salted
    EXPECT_EQ(one->find("pw!"), std::string::npos);
    EXPECT_TRUE(win16::password::Matches("pw!", *one));
    EXPECT_FALSE(win16::password::Matches("pW!", *one));
    // None of these stored texts may match or cause a crash. The last equals the password being
    // tried, so it shows that a password stored in the clear doesn't log on.
    for (const char* bad : {"", "!", "*", "!$6$x$y", "plain"})
        EXPECT_FALSE(win16::password::Matches("plain", bad)) << bad;
}

} // namespace
