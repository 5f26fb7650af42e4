// The disk mail file scanner over real files in a folder mapped as drive C:: the four formats,
// header joining and case, unread filtering, the long-line and odd-byte cases, the failures and
// their reports, the ring of messages and files past 100, and which messages count as new.
#include "mail/scanner.h"

#include "app/allocbuffers.h"
#include "app/programstate.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "sound/wavbase.h"
#include "sources/netware.h"
#include "support/test_support.h"

#include <dos.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::JournalRecorder;
using testing_support::TempDir;
using namespace std::string_literals;

// A message as the list displays it. The defaulted comparison lets a test check the whole list
// with one EXPECT_EQ on vectors, which covers count, order and text together.
struct Shown {
    std::string from;
    std::string subject;
    bool operator==(const Shown&) const = default;
};

// GoogleTest picks this operator up for its failure messages. Without it a mismatch between two
// lists would be hard to read.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{\"" << s.from << "\", \"" << s.subject << "\"}";
}

std::string Fixture(const std::string& name) {
    // Read while the case table is built, before any test runs: a missing file shows as text
    // that no case expects.
    std::ifstream in(fs::path(POSTLET_FIXTURES) / "mail" / name, std::ios::binary);
    if (!in) return "<missing fixture " + name + ">\n";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An mbox of `count` messages numbered from 0; those for which `read` holds carry "Status: RO".
template <typename Read> std::string Mailbox(int count, Read read) {
    // The first line of a message, "From " with a blank, is the mbox separator. The "From:" line
    // after it is the header that supplies the sender. With count 2 the senders are "Sender 0" and
    // "Sender 1" and the subjects "Message 0" and "Message 1", so a test can tell from the text
    // alone which message it sees.
    std::string box;
    for (int i = 0; i < count; ++i) {
        box += "From sender" + std::to_string(i) + "@example.org Mon Mar  4 09:00:00 1996\n";
        box += "From: Sender " + std::to_string(i) + " <sender" + std::to_string(i) +
               "@example.org>\n";
        box += "Subject: Message " + std::to_string(i) + "\n";
        // The status line goes in before the empty line, so it belongs to the header and marks the
        // message as read for scans under UnreadOnly.
        if (read(i)) box += "Status: RO\n";
        box += "\nBody of message " + std::to_string(i) + ".\n\n";
    }
    return box;
}

// A mailbox in which no message carries a status line, so UnreadOnly would drop none of them.
std::string Mailbox(int count) {
    return Mailbox(count, [](int) { return false; });
}

// Gives each test an empty MAIL folder on a mapped drive C:, reset program state and freshly
// allocated buffers. A test writes files with Put, calls ScanMailFiles, and reads the outcome from
// the program's globals through the static helpers below and from the journal of message boxes.
class ScannerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "MAIL");
        testing_support::MapDrives("C=" + dir.path().string(), dir.path());
        ResetProgramState();
        ASSERT_EQ(AllocateBuffers(), BuffersReady);
        savedScanPath = ScanPath;
        SetScanPath("C:\\MAIL\\*.*");
        // With this option a scan does not look senders up in the WAV base, so sound indexes mean
        // something only in a test that switches to SoundWAVBase itself.
        Settings.SoundOption = SoundBeep;
    }

    void TearDown() override {
        FreeBuffers();
        FreeWAVBase();
        // ScanPath may still point into this object's scanPath array, which dies with the fixture.
        // The old pointer has to go back before that, or the global would dangle in the next test.
        ScanPath = savedScanPath;
        // The folder goes with the test: the process is not left in a deleted one.
        testing_support::MapDrives("", fs::temp_directory_path());
    }

    // ScanPath is a bare pointer, so the text is kept in a member that lives as long as the test.
    // A path longer than 127 characters is cut to leave room for the terminating NUL.
    void SetScanPath(const char* path) {
        lstrcpyn(scanPath, path, sizeof scanPath);
        ScanPath = scanPath;
    }

    // Writes MAIL\name, modified `minute` minutes after a fixed moment (DOS stamps count in
    // two-second steps, so tests set them rather than rely on the clock).
    fs::path Put(const std::string& name, const std::string& content, int minute = 0) {
        fs::path file = dir.Write("MAIL/" + name, content);
        // Writing the file stamps it with the current time, so the fixed stamp can only be set
        // afterwards.
        Touch(file, minute);
        return file;
    }

    // Counts from 10:00 UTC on 4 March 2024. A negative minute is allowed and gives an earlier
    // stamp: -5 stands for 09:55.
    static void Touch(const fs::path& file, int minute) {
        using namespace std::chrono;
        sys_seconds when = sys_days{2024y / March / 4} + hours(10) + minutes(minute);
        // The file system keeps time on its own clock, whose epoch may differ from the system
        // clock's, hence the conversion.
        fs::last_write_time(file, file_clock::from_sys(when));
    }

    // Copies the texts out of the shown array. Entries at or beyond HeaderList.count are not part
    // of the list and are left alone.
    static std::vector<Shown> ShownEntries() {
        std::vector<Shown> shown;
        for (int i = 0; i < HeaderList.count; ++i)
            shown.push_back({HeaderList.shown[i].from, HeaderList.shown[i].subject});
        return shown;
    }

    static std::vector<int> ShownOrdinals() {
        std::vector<int> ordinals;
        for (int i = 0; i < HeaderList.count; ++i) ordinals.push_back(HeaderList.shown[i].ordinal);
        return ordinals;
    }

    // The sound indexes in display order: -2 for a message that is not new, -1 for a new one whose
    // sender matches no WAV base entry, otherwise the index of the matching entry.
    static std::vector<int> ShownSounds() {
        std::vector<int> sounds;
        for (int i = 0; i < HeaderList.count; ++i) sounds.push_back(HeaderList.shown[i].soundIndex);
        return sounds;
    }

    // The files remembered from the last scan, in their stored order, so a comparison with this
    // result checks the order as well as the names.
    static std::vector<std::string> RememberedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < previousCount; ++i) names.push_back(previousFiles[i].name);
        return names;
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed last.
    TempDir dir;
    JournalRecorder journal;
    char scanPath[128] = {};
    LPSTR savedScanPath = nullptr;
};

// ---- One file, as a table --------------------------------------------------------------------

struct FileCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // A std::string rather than a C string, because some cases contain NUL bytes.
    std::string content;
    const char* fileName;
    bool unreadOnly;
    std::vector<Shown> expected;
    // The texts of the message boxes the scan is expected to raise, in order. An empty list
    // asserts that the scan stays silent.
    std::vector<std::string> boxes;
};

// GoogleTest prints the parameter of a failing case. This keeps that to the case name instead of
// the whole file content.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class ScanFileTable : public ScannerTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ScanFileTable, ShowsItsMessages) {
    const FileCase& c = GetParam();
    Put(c.fileName, c.content);
    Settings.UnreadOnly = c.unreadOnly;

    // The result is 0 even when the file holds no message or has an unknown format. Such a file is
    // not a failure of the scan.
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(ShownEntries(), c.expected);
    EXPECT_EQ(HeaderList.total, static_cast<int16_t>(c.expected.size()));
    // Ordinals count the kept messages only and leave no gaps. In the case that drops the middle
    // one of three, the two that remain have ordinals 0 and 1, not 0 and 2.
    std::vector<int> ordinals;
    for (size_t i = 0; i < c.expected.size(); ++i) ordinals.push_back(static_cast<int>(i));
    EXPECT_EQ(ShownOrdinals(), ordinals);
    EXPECT_EQ(journal.MessageTexts(), c.boxes);
    EXPECT_EQ(ScanBusy, 0);
    // The file is remembered whatever came of it, also when it was empty, of unknown format, or
    // had its only message dropped.
    EXPECT_EQ(previousCount, 1);
}

// Objects in one source file are initialized from top to bottom, so the strings used by the table
// must stay above it.
const std::string Alice = "Alice Example", Bob = "Bob Builder", Carol = "Carol van Dyke";
const std::string Pad255 = "X-Pad: " + std::string(248, 'p'); // exactly 255 characters
// Body lines behind the lines in question, so that those lie where the scan reads a block at a
// time rather than in the last bytes of the file.
const std::string BodyText = "the last lines of the body\n"s + std::string(200, 'z') + "\n";

// Long lines are read in pieces of 255 characters, and several cases hang on that number. After
// 255 or 510 filler characters "From " stands at the start of a piece and begins a message; after
// 300 it lies 45 characters into the second piece and does not. Literals with an embedded NUL need
// the s suffix, since a plain literal converted to std::string would stop at the first NUL. All
// cases run with one file in the folder, so the expected entries are in the reading order of that
// file.
const FileCase FileCases[] = {
    {"FromLinesAll",
     Fixture("three.mbx"),
     "THREE.MBX",
     false,
     {{Alice, "Caf\xE9 at noon"}, {Bob, "Already read"}, {Carol, "\xE9t\xE9 plans"}},
     {}},
    {"FromLinesUnreadOnlyDropsTheReadOne",
     Fixture("three.mbx"),
     "THREE.MBX",
     true,
     {{Alice, "Caf\xE9 at noon"}, {Carol, "\xE9t\xE9 plans"}},
     {}},
    {"FourSeparatorsAreTwoMessages",
     Fixture("mmdf.mmf"),
     "MMDF.MMF",
     false,
     {{"Dave", "First of two"}, {"Erin", "Second of two"}},
     {}},
    {"SeparatorsOnlyBetweenMessages",
     "\x01\x01\x01\x01\nFrom: A\nSubject: one\n\x01\x01\x01\x01\nFrom: B\nSubject: two\n",
     "OPEN.MMF",
     false,
     {{"A", "one"}, {"B", "two"}},
     {}},
    {"SingleMessageWindowsWords",
     Fixture("single.smf"),
     "SINGLE.SMF",
     false,
     {{"Frank", "\x93quoted\x94 and \x93raw\x94"}},
     {}},
    {"SingleMessageReadIsDropped", Fixture("single.smf"), "SINGLE.SMF", true, {}, {}},
    {"SmfInSmallLetters",
     "smf\nFrom: Pat <pat@example.org>\nSubject: small\n",
     "SMALL.SMF",
     false,
     {{"Pat", "small"}},
     {}},
    {"ControlCStartsASingleMessage",
     Fixture("ctrlc.msg"),
     "CTRLC.MSG",
     false,
     {{"Grace", "Subject before sender"}},
     {}},
    {"FoldedHeadersJoinWithOneSpace",
     Fixture("folded.cnm"),
     "FOLDED.CNM",
     false,
     {{"Heidi van der Berg", "Folded across lines"}},
     {}},
    {"MissingSubjectAndBodySubjectIgnored",
     Fixture("nosubj.cnm"),
     "NOSUBJ.CNM",
     false,
     {{"Ivan", "<no subject>"}},
     {}},
    {"HeaderNamesKeepTheirCase",
     Fixture("case.cnm"),
     "CASE.CNM",
     false,
     {{"<no from>", "Header names keep their case"}},
     {}},
    {"HeaderOnlyRead", Fixture("status.cnm"), "STATUS.CNM", true, {}, {}},
    {"HeaderOnlyStatusIgnoredWithoutUnreadOnly",
     Fixture("status.cnm"),
     "STATUS.CNM",
     false,
     {{"Judy", "Seen already"}},
     {}},
    {"OnlyTheFirstStatusLineCounts",
     "From q@x Mon Mar  4 09:00:00 1996\nFrom: Quinn <q@x>\nSubject: s\nStatus: O\n\n"
     "Status: RO is body text\n",
     "STATUS.MBX",
     true,
     {{"Quinn", "s"}},
     {}},
    {"CrLfLineEnds", Fixture("crlf.cnm"), "CRLF.CNM", false, {{"Karl", "Lines end in CR LF"}}, {}},
    {"PlainTextFirstLine", Fixture("note.txt"), "NOTE.TXT", false, {}, {"Unknown mail format"}},
    {"EmptyFileHoldsNothing", "", "EMPTY.CNM", false, {}, {}},
    {"NoFinalLineEnd",
     "From: Lena <l@x>\nSubject: no line end",
     "NOEND.CNM",
     false,
     {{"Lena", "no line end"}},
     {}},
    {"NulBytesEndTheText",
     "From: Mia\0hidden <m@x>\nSubject: after\0the nul\n"s,
     "NUL.CNM",
     false,
     {{"Mia", "after"}},
     {}},
    {"NulFirstLineIsNoFormat", "\0From: x\n"s, "NUL1.CNM", false, {}, {"Unknown mail format"}},
    {"LongSenderComesInPieces",
     "From: " + std::string(300, 'n') + "\nSubject: still read\n",
     "LONG.CNM",
     false,
     {{std::string(50, 'n'), "still read"}},
     {}},
    {"LineOfExactly255IsNoEmptyLine",
     "From: Nora <n@x>\n" + Pad255 + "\nSubject: after a full line\n",
     "FULL.CNM",
     false,
     {{"Nora", "after a full line"}},
     {}},
    {"JoiningStaysInTheBuffer",
     "From: " + std::string(240, 'a') + "\n  " + std::string(40, 'b') + "\n\t" +
         std::string(300, 'c') + "\nSubject: s\n",
     "JOIN.CNM",
     false,
     {{std::string(50, 'a'), "s"}},
     {}},
    // No room is left to join: the blank is lost and the rest is a line of its own.
    {"FullLineIsNotJoined",
     "From: " + std::string(247, 'a') + "\n Subject: the rest\n",
     "NOROOM.CNM",
     false,
     {{std::string(50, 'a'), "the rest"}},
     {}},
    {"WhiteContinuationEndsTheHeader",
     "From: Olga <o@x>\n   \nSubject: body text\n",
     "WHITE.CNM",
     false,
     {{"Olga", "<no subject>"}},
     {}},
    // Body lines are passed over without being copied; what of them still counts must be seen.
    {"FromAtThePieceBoundariesOfALongBodyLineBeginsMessages",
     "From a@x\nFrom: A\nSubject: one\n\n" + std::string(255, 'b') + "From b@x\nFrom: B\n" +
         "Subject: two\n\n" + std::string(510, 'c') + "From c@x\nSubject: three\n\n" +
         std::string(300, 'd') + "From d@x is inside the line\n",
     "PIECES.MBX",
     false,
     {{"A", "one"}, {"B", "two"}, {"<no from>", "three"}},
     {}},
    {"ALongLineBeforeAMessageOfItsOwn",
     "From a@x\nFrom: A\nSubject: one\n\n" + std::string(200, 'b') + "\n" + std::string(1000, 'c') +
         "\nFrom b@x\nFrom: B\nSubject: two\n",
     "LONGBODY.MBX",
     false,
     {{"A", "one"}, {"B", "two"}},
     {}},
    {"StatusInTheBodyCountsWhenTheHeaderHadNone",
     "From a@x\nFrom: A\nSubject: read\n\nsome text\nStatus: RO\n"
     "From b@x\nFrom: B\nSubject: unread\n\nStatus: O\nStatus: RO\n",
     "BODYSTAT.MBX",
     true,
     {{"B", "unread"}},
     {}},
    {"WhiteLinesEndTheHeaderFoldedLinesDoNot",
     "From a@x\nReceived: by x\n\tfor y\n  two blanks\nFrom: A\nSubject: one\n"
     "From b@x\nReceived: by x\n \nFrom: B\nSubject: body\n"
     "From c@x\nX-A: 1\n \t \nSubject: body\n"
     "From d@x\nX-A: 1\n\r\nFrom: D\n"
     "From e@x\nX-A: 1\n\nFrom: E\n" +
         BodyText,
     "WHITE.MBX",
     false,
     {{"A", "one"},
      {"<no from>", "<no subject>"},
      {"<no from>", "<no subject>"},
      {"<no from>", "<no subject>"},
      {"<no from>", "<no subject>"}},
     {}},
    {"CrsInBodyLines",
     "From a@x\nFrom: A\nSubject: one\n\ntext\rFrom b@x\r\nmore\r\nFrom c@x\r\n"
     "From: C\r\n\r\n" +
         std::string(254, 'e') + "\r\nFrom d@x\r\nSubject: D\r\n" + BodyText,
     "CR.MBX",
     false,
     {{"A", "one"}, {"C", "<no subject>"}, {"<no from>", "D"}},
     {}},
    {"CtrlZInABodyEndsTheText",
     "From a@x\nFrom: A\nSubject: one\n\ntext\n\x1A" + BodyText + "From b@x\nFrom: B\n",
     "CTRLZ.MBX",
     false,
     {{"A", "one"}},
     {}},
};

// ValuesIn takes its own copy of the table. The function names each test after its case, so a
// single format can be picked with a filter instead of by its position in the table.
INSTANTIATE_TEST_SUITE_P(Formats, ScanFileTable, ::testing::ValuesIn(FileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The scan as a whole -----------------------------------------------------------------------

TEST_F(ScannerTest, NoMatchFailsSilentlyAndEmptiesTheList) {
    // A successful scan comes first so that the list has something to lose. Otherwise the zeros
    // checked below could simply be left over from the reset.
    Put("ONE.CNM", Fixture("folded.cnm"));
    SetScanPath("C:\\MAIL\\*.CNM");
    ASSERT_EQ(ScanMailFiles(), 0);
    ASSERT_EQ(HeaderList.count, 1);

    fs::remove(dir.path() / "MAIL" / "ONE.CNM");
    EXPECT_EQ(MailFilesTotalSize(), 0u);
    // No matching file gives -1, unlike a file without messages, which gives 0. The busy flag must
    // still be cleared, or the next scan would return at once.
    EXPECT_EQ(ScanMailFiles(), -1);
    EXPECT_EQ(HeaderList.count, 0);
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(previousCount, 0);
    EXPECT_EQ(ScanBusy, 0);
    EXPECT_TRUE(journal.MessageTexts().empty());

    // A folder that does not exist is treated like a pattern without a match: size 0, result -1
    // and no message box.
    SetScanPath("C:\\NOWHERE\\INBOX");
    EXPECT_EQ(MailFilesTotalSize(), 0u);
    EXPECT_EQ(ScanMailFiles(), -1);
    EXPECT_TRUE(journal.MessageTexts().empty());
}

TEST_F(ScannerTest, SingleFileScanPathNamesTheFile) {
    // The name has neither wildcard nor extension, and the path is used as it stands for both the
    // size and the scan.
    fs::path box = Put("INBOX", Fixture("three.mbx"));
    SetScanPath("C:\\MAIL\\INBOX");
    EXPECT_EQ(MailFilesTotalSize(), fs::file_size(box));
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 3);
    EXPECT_EQ(RememberedNames(), std::vector<std::string>{"INBOX"});
    EXPECT_EQ(previousFiles[0].size, fs::file_size(box));
}

TEST_F(ScannerTest, ReadPMailFilesAreSkippedUnderUnreadOnly) {
    fs::path unread = Put("00000001.CNM", Fixture("folded.cnm"));
    fs::path read = Put("!0000002.CNM", Fixture("nosubj.cnm"));
    // Begins with an exclamation mark like the read file above but has another extension. It must
    // still be read, so the mark alone is not enough to skip a file.
    fs::path other = Put("!KEEP.MSG", Fixture("case.cnm"));
    SetScanPath("C:\\MAIL\\*.*");

    Settings.UnreadOnly = 1;
    // The size must leave out the same files as the scan does, so both are checked under each
    // setting of the option.
    EXPECT_EQ(MailFilesTotalSize(), fs::file_size(unread) + fs::file_size(other));
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 2);
    std::vector<std::string> names = RememberedNames();
    // A skipped file is not remembered either, unlike a file that was opened and had all its
    // messages dropped.
    EXPECT_EQ(std::count(names.begin(), names.end(), "!0000002.CNM"), 0);
    EXPECT_EQ(names.size(), 2u);

    Settings.UnreadOnly = 0;
    EXPECT_EQ(MailFilesTotalSize(),
              fs::file_size(unread) + fs::file_size(read) + fs::file_size(other));
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 3);
    EXPECT_EQ(previousCount, 3);
}

TEST_F(ScannerTest, UnknownFormatIsReportedOnEveryScanWhileOthersAreRead) {
    Put("NOTE.TXT", Fixture("note.txt"), 0);
    Put("FOLDED.CNM", Fixture("folded.cnm"), 1);
    Put("THREE.MBX", Fixture("three.mbx"), 2);
    // The second pass shows that remembering the unknown file from the first one does not silence
    // its report.
    for (int scan = 0; scan < 2; ++scan) {
        journal.Clear();
        EXPECT_EQ(ScanMailFiles(), 0);
        EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"Unknown mail format"});
        // One message from FOLDED.CNM and three from THREE.MBX. NOTE.TXT adds none, yet it counts
        // among the three remembered files.
        EXPECT_EQ(HeaderList.total, 4);
        EXPECT_EQ(previousCount, 3);
    }
}

TEST_F(ScannerTest, MessagesSortByTheirFilesStamps) {
    // The later file is written first, so the expected order cannot come from the order of
    // creation. The two messages of OLDER.MBX share one stamp and keep their reading order.
    Put("NEWER.CNM", "From: New <n@x>\nSubject: newer\n", 30);
    Put("OLDER.MBX", Mailbox(2), 10);
    EXPECT_EQ(ScanMailFiles(), 0);
    ASSERT_EQ(HeaderList.count, 3);
    EXPECT_EQ(HeaderList.shown[0].subject, std::string("Message 0"));
    EXPECT_EQ(HeaderList.shown[1].subject, std::string("Message 1"));
    EXPECT_EQ(HeaderList.shown[2].subject, std::string("newer"));

    // Takes the expected stamp from the directory search itself, which avoids any assumption about
    // time zone or two-second rounding. With the date in the high word and the time in the low
    // word, comparing two stamps as plain numbers orders them by date first and then by time.
    find_t found;
    ASSERT_EQ(_dos_findfirst("C:\\MAIL\\NEWER.CNM", _A_NORMAL, &found), 0u);
    DWORD stamp = (static_cast<DWORD>(found.wr_date) << 16) | found.wr_time;
    EXPECT_EQ(HeaderList.shown[2].sortKey, stamp);
    EXPECT_EQ(newestStamp, stamp);
    EXPECT_LT(HeaderList.shown[0].sortKey, stamp);
}

TEST_F(ScannerTest, ABusyScanDoesNothing) {
    Put("ONE.CNM", Fixture("folded.cnm"));
    // Stands for a scan already under way. The inner call returns 0 without publishing anything
    // and must leave the flag set, because it belongs to the outer scan.
    ScanBusy = 1;
    HeaderList.layoutChanged = 0;
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(ScanBusy, 1);
    EXPECT_EQ(HeaderList.layoutChanged, 0);
    EXPECT_EQ(HeaderList.count, 0);
    EXPECT_EQ(previousCount, 0);
}

TEST_F(ScannerTest, APendingCloseEndsTheScanAndPublishesWhatWasRead) {
    Put("THREE.MBX", Fixture("three.mbx"));
    // The request is pending before the first message is read, so nothing is stored. The list is
    // still published, which shows in the total of 0, the changed layout and the display going
    // from MailShown to NoMail.
    DeferredRequest = RequestClose;
    DisplayState = MailShown;
    HeaderList.layoutChanged = 0;
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(HeaderList.layoutChanged, 1);
    EXPECT_EQ(ScanBusy, 0);
    EXPECT_EQ(DisplayState, NoMail);
}

// Root reads any file whatever its mode, so the unreadable file is opened as the unprivileged
// user "nobody" when the tests run as root.
class EffectiveUser {
  public:
    // Only the effective user changes, which is what lets a process started as root switch back
    // later. A refused switch is recorded in ok_ instead of failing here, so the caller can skip
    // the test.
    explicit EffectiveUser(uid_t uid) : saved_(geteuid()) { ok_ = seteuid(uid) == 0; }
    ~EffectiveUser() {
        // Going back is attempted only after a successful switch. If it fails the process stops,
        // since the remaining tests would otherwise run as the wrong user.
        if (ok_ && seteuid(saved_) != 0) std::abort();
    }
    bool ok() const { return ok_; }

  private:
    uid_t saved_;
    bool ok_;
};

TEST_F(ScannerTest, AnUnreadableFileFailsTheScan) {
    Put("A.CNM", Fixture("folded.cnm"), 0);
    Put("B.CNM", Fixture("nosubj.cnm"), 1);
    // Fills the list, the remembered files and newestStamp, so that the checks after the failing
    // scan compare against real values.
    ASSERT_EQ(ScanMailFiles(), 0);
    DWORD stampBefore = newestStamp;

    // Stamped later than the two other files. If a failed scan recorded the stamps it met,
    // newestStamp would move on and the comparison below would show it.
    fs::path locked = Put("C.CNM", Fixture("case.cnm"), 5);
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    // The unprivileged user needs to pass through and list both folders. Without this the scan
    // would fail for lack of a match and not for the locked file.
    fs::permissions(dir.path(), open);
    fs::permissions(dir.path() / "MAIL", open);
    fs::permissions(locked, fs::perms::none);
    int result;
    {
        // Lives only in this inner block, so the original user is back before the permissions of
        // the locked file are restored.
        std::unique_ptr<EffectiveUser> user;
        if (geteuid() == 0) {
            user = std::make_unique<EffectiveUser>(65534);
            if (!user->ok()) GTEST_SKIP() << "running as root and cannot act as nobody";
        }
        result = ScanMailFiles();
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{"Can't open mail file"});
    // The two readable files do not save the list: one file that cannot be opened empties it, and
    // the remembered files with it.
    EXPECT_EQ(HeaderList.count, 0);
    EXPECT_EQ(HeaderList.total, 0);
    EXPECT_EQ(previousCount, 0);
    EXPECT_EQ(newestStamp, stampBefore);
    EXPECT_EQ(ScanBusy, 0);
}

// ---- Past 100 ------------------------------------------------------------------------------

TEST_F(ScannerTest, HundredFiftyMessagesShowTheLastHundred) {
    Put("BIG.MBX", Mailbox(150));
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 150);
    ASSERT_EQ(HeaderList.count, 100);
    for (int i = 0; i < 100; ++i) {
        // The array has 100 places for 150 messages, so messages 0 to 49 are overwritten and
        // ordinals 50 to 149 remain.
        EXPECT_EQ(HeaderList.shown[i].ordinal, 50 + i);
        EXPECT_EQ(HeaderList.shown[i].subject, "Message " + std::to_string(50 + i));
    }
}

// The separator that closes the last of 150 messages begins none; the header list puts back the
// record it displaced, which must still have its text.
TEST_F(ScannerTest, HundredFiftySeparatedMessagesShowTheLastHundred) {
    std::string box;
    for (int i = 0; i < 150; ++i)
        box += "\x01\x01\x01\x01\nFrom: S" + std::to_string(i) + "\nSubject: Message " +
               std::to_string(i) + "\n\nText.\n\x01\x01\x01\x01\n";
    // The closing separator of message 149 prepares a record for ordinal 150. Its position is 150
    // % 100 = 50, where message 50 lies, the first one that must be shown. A record not put back
    // would show up at index 0 of the loop below.
    Put("BIG.MMF", box);
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 150);
    ASSERT_EQ(HeaderList.count, 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(HeaderList.shown[i].ordinal, 50 + i);
        EXPECT_EQ(HeaderList.shown[i].from, "S" + std::to_string(50 + i));
        EXPECT_EQ(HeaderList.shown[i].subject, "Message " + std::to_string(50 + i));
    }
}

// A mailbox of several read buffers (128 KB each) reads as a small one does, in either line end:
// a CR LF split by the end of a buffer, a folded subject and a "From " line that straddle one, a
// line longer than a piece there, and a Ctrl-Z that ends the text before the last messages.
TEST_F(ScannerTest, MailboxOfManyReadBuffersReadsAsASmallOne) {
    // Has to equal the size of the scanner's read buffer, or the boundary arranged below falls in
    // the middle of a buffer and the test loses its point.
    const size_t kBuffer = 128 * 1024;
    for (const std::string eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol.size() == 1 ? "LF" : "CR LF");
        std::string box;
        auto line = [&](const std::string& text) { box += text + eol; };
        for (int i = 0; i < 90; ++i) {
            line("From s" + std::to_string(i) + "@x Mon Mar  4 09:00:00 1996");
            line("From: Sender " + std::to_string(i) + " <s@x>");
            line("Subject: Part " + std::to_string(i));
            line("\tfolded");
            line("");
            // Bodies that put each boundary somewhere else; the first makes the first buffer
            // end on the first byte of the line end of the second message's sender line.
            std::string next = "From s1@x Mon Mar  4 09:00:00 1996" + eol + "From: Sender 1 <s@x>";
            // The first body is sized so that body, line end and next together bring the box to
            // kBuffer - 1 bytes. The line end that follows then starts on the last byte of the
            // buffer, and with CR LF the LF opens the second one. The other bodies vary from 700
            // to 3599 characters: message 1 gets 1097, message 8 gets 700 + 276 = 976.
            size_t body = i == 0 ? kBuffer - 1 - box.size() - eol.size() - next.size()
                                 : 700 + (i * 397) % 2900;
            line(std::string(body, 'b'));
            // 600 is two pieces of 255 and 90 characters more, so this "From " lies inside the
            // third piece and must not begin a message.
            if (i == 40) line(std::string(600, 'l') + "From not-a-message");
        }
        // Guards the arithmetic above. It fails if the header lines written by the loop change and
        // next is not changed with them.
        ASSERT_EQ(box[kBuffer - 1], eol[0]);
        // The Ctrl-Z stands at the start of the line, and the message after it must stay unread.
        // The total below would be 91 if the text did not end here.
        box += "\x1A";
        line("From late@x Mon Mar  4 09:00:00 1996");
        line("From: Too late");
        Put("MANY.MBX", box);
        // The second round writes the same name with the same stamp. Clearing both the seen files
        // and the stamp makes it a first scan again.
        ForgetSeenFiles();
        newestStamp = 0;
        EXPECT_EQ(ScanMailFiles(), 0);
        ASSERT_EQ(HeaderList.total, 90);
        // 90 messages stay below the 100 the list can hold, so the index in the list equals the
        // number of the message.
        ASSERT_EQ(HeaderList.count, 90);
        for (int i = 0; i < 90; ++i) {
            EXPECT_EQ(HeaderList.shown[i].from, "Sender " + std::to_string(i));
            EXPECT_EQ(HeaderList.shown[i].subject, "Part " + std::to_string(i) + " folded");
        }
    }
}

// Mailboxes of random messages spanning several read buffers, between whose header lines and in
// whose bodies lie lines that must not matter but that the pass over lines has to look at
// closely: lines beginning with "F" or "S", "From" without its space, a sender or subject line in
// a body, folded header lines that begin with two blanks, lines of 254 to 257 characters, a lone
// CR. Every message's sender and subject are known as they are written, so the last hundred
// shown must be exactly those, wherever the buffer boundaries fall.
TEST_F(ScannerTest, RandomMailboxesShowTheSendersAndSubjectsTheyWereWrittenWith) {
    // Lines for the bodies. None may have "From " at its start or at a multiple of 255 characters,
    // because that would begin a message the test has not written down. The lengths from 254 to
    // 257 lie on both sides of the piece size.
    const std::vector<std::string> noise = {"Fine words",
                                            "Some words",
                                            "Fromage",
                                            "From:",
                                            "From: Not <a sender>",
                                            "Subject: not a subject",
                                            "Subjects",
                                            "F",
                                            "S",
                                            "",
                                            " \t ",
                                            "from lower case",
                                            std::string(254, 'x'),
                                            std::string(255, 'y'),
                                            std::string(256, 'z'),
                                            std::string(257, 'w'),
                                            "a lone\rCR"};
    // Lines for the headers. They begin like the names the scanner looks for without being a
    // sender or subject line. A real "From:" or "Subject:" line or a blank one here would change
    // what the scan should show.
    const std::vector<std::string> headerNoise = {"Sender: Someone <s@x>",
                                                  "Subjectivity: none",
                                                  "Fcc: +sent",
                                                  "Status: O",
                                                  "Received: from a\n\tby b\n  for c",
                                                  "X-Trace: " + std::string(120, 't')};
    for (unsigned seed : {1u, 2u, 3u}) {
        for (const std::string eol : {"\n", "\r\n"}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (eol.size() == 1 ? " LF" : " CR LF"));
            // A fixed seed repeats the same mailbox on each run with the same standard library,
            // and the trace above names the seed of a failing one.
            std::mt19937 rng(seed);
            auto pick = [&rng](const std::vector<std::string>& from) {
                return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
            };
            auto chance = [&rng](int percent) {
                return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
            };
            std::string box;
            // Takes its text by value because it edits it. The search goes on behind the inserted
            // line end; with CR LF it would otherwise find the same LF again and never finish.
            auto line = [&](std::string text) {
                // Line ends within a text (a folded header) take the mailbox's line end too.
                for (size_t at = text.find('\n'); at != std::string::npos;
                     at = text.find('\n', at + eol.size()))
                    text.replace(at, 1, eol);
                box += text + eol;
            };
            std::vector<Shown> written;
            // 300 KB is more than two buffers of 128 KB, so each mailbox crosses at least two
            // buffer boundaries.
            for (int i = 0; box.size() < 300 * 1024; ++i) {
                line("From m" + std::to_string(i) + "@x Mon Mar  4 09:00:00 1996");
                std::vector<std::string> header = {"From: Name " + std::to_string(i) + " <n@x>"};
                std::string subject = "Part " + std::to_string(i);
                header.push_back(chance(30) ? "Subject: " + subject + "\n  folded"
                                            : "Subject: " + subject);
                // The continuation begins with two blanks, but joining leaves a single space:
                // "Part 7" becomes "Part 7 folded".
                if (header.back().find('\n') != std::string::npos) subject += " folded";
                // Puts up to four extra lines at random places, also before the sender. A folded
                // subject is one element of the vector, so nothing can land between it and its
                // continuation.
                for (int n = std::uniform_int_distribution<int>(0, 4)(rng); n > 0; --n)
                    header.insert(header.begin() +
                                      std::uniform_int_distribution<size_t>(0, header.size())(rng),
                                  pick(headerNoise));
                for (const std::string& h : header) line(h);
                // Ends the header. From here on the sender and subject lines among the noise are
                // body text and must not replace the real ones.
                line("");
                for (int n = std::uniform_int_distribution<int>(0, 30)(rng); n > 0; --n)
                    line(pick(noise));
                written.push_back({"Name " + std::to_string(i), subject});
            }
            Put("RANDOM.MBX", box);
            ForgetSeenFiles();
            newestStamp = 0;
            ASSERT_EQ(ScanMailFiles(), 0);
            ASSERT_EQ(HeaderList.total, static_cast<int>(written.size()));
            // Needs at least HEADER_CAPACITY messages, or the iterator would start before the
            // vector. Messages average a little over a kilobyte, so 300 KB holds well over 100; a
            // smaller mailbox or longer noise would call for a new estimate.
            std::vector<Shown> last(written.end() - HEADER_CAPACITY, written.end());
            EXPECT_EQ(ShownEntries(), last);
        }
    }
}

TEST_F(ScannerTest, DroppedMessagesNeverDisplaceKeptOnes) {
    // Every fourth message is read, the last one too: 120 are kept.
    Put("BIG.MBX", Mailbox(160, [](int i) { return i % 4 == 3; }));
    // Of 160 messages 40 are dropped, among them number 159 at the very end. The list shows
    // ordinals 20 to 119. As three of each four are kept, ordinal 20 is message 26 and ordinal 119
    // is message 158.
    Settings.UnreadOnly = 1;
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 120);
    ASSERT_EQ(HeaderList.count, 100);
    std::vector<std::string> kept;
    for (int i = 0; i < 160; ++i)
        if (i % 4 != 3) kept.push_back("Message " + std::to_string(i));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(HeaderList.shown[i].ordinal, 20 + i);
        EXPECT_EQ(HeaderList.shown[i].subject, kept[20 + i]);
    }
}

TEST_F(ScannerTest, MoreMessagesThanAnOrdinalHoldsStillShowInReadingOrder) {
    // A signed 16-bit ordinal ends at 32767, so the last 32 of these messages lie beyond it. They
    // would sort ahead of the others if wrapped values were compared as they stand.
    std::string box;
    for (int i = 0; i < 32800; ++i)
        box += "From x\nFrom: S\nSubject: Message " + std::to_string(i) + "\n\n";
    Put("HUGE.MBX", box);
    EXPECT_EQ(ScanMailFiles(), 0);
    ASSERT_EQ(HeaderList.count, 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(HeaderList.shown[i].subject, "Message " + std::to_string(32700 + i));
}

TEST_F(ScannerTest, HundredTwentyFilesRememberTheLastHundred) {
    for (int i = 0; i < 120; ++i) {
        // A name of 8 and 3 characters with its dot takes 12, and the NUL makes 13.
        char name[13];
        std::snprintf(name, sizeof name, "M%07d.CNM", i);
        // The subject length runs from 0 to 6, so file sizes differ and a size remembered with the
        // wrong name can be noticed. Each seventh file has an empty subject, which must be shown
        // empty and not as the placeholder.
        Put(name, "From: F" + std::to_string(i) + "\nSubject: " + std::string(i % 7, 's') + "\n");
    }
    SetScanPath("C:\\MAIL\\*.CNM");
    // The files in the order the directory search returns them.
    std::vector<std::string> order;
    // The search promises no particular order, so the test asks for it with the same pattern
    // instead of assuming the files come by number.
    find_t found;
    for (unsigned rc = _dos_findfirst(scanPath, _A_NORMAL, &found); rc == 0;
         rc = _dos_findnext(&found))
        order.push_back(found.name);
    // The ranges below start 20 places in, which is valid only if the search found all the files.
    ASSERT_EQ(order.size(), 120u);

    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(HeaderList.total, 120);
    // The list shows the last 100 files' messages, each with its own sender and subject, though
    // their text waited until the scan had read every file.
    std::vector<Shown> shown = ShownEntries(), kept;
    for (auto name = order.begin() + 20; name != order.end(); ++name) {
        // Reads the seven digits after the M, so "M0000042.CNM" gives 42 and with it the sender
        // "F42" and a subject of 42 % 7 = 0 letters.
        int i = std::stoi(name->substr(1, 7));
        kept.push_back({"F" + std::to_string(i), std::string(i % 7, 's')});
    }
    // Sender names are unique here, so sorting both sides by them gives one definite order. The
    // comparison then checks that each sender still has its own subject, whatever the order in the
    // list.
    auto bySender = [](const Shown& a, const Shown& b) { return a.from < b.from; };
    std::sort(shown.begin(), shown.end(), bySender);
    std::sort(kept.begin(), kept.end(), bySender);
    EXPECT_EQ(shown, kept);
    // The first 20 files found are forgotten. The remaining names are expected in lstrcmp order
    // and not in the order of the search.
    std::vector<std::string> expected(order.begin() + 20, order.end());
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return lstrcmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(RememberedNames(), expected);
    for (int i = 0; i < previousCount; ++i)
        EXPECT_EQ(previousFiles[i].size,
                  fs::file_size(dir.path() / "MAIL" / previousFiles[i].name));
}

// ---- What counts as new ----------------------------------------------------------------------

TEST_F(ScannerTest, OnlyMessagesAddedToAGrownMailboxAreNew) {
    Settings.SoundOption = SoundWAVBase;
    // The pattern ends in the at sign, so it matches sender3 and none of the other senders here.
    // Its index is asked from MatchSound rather than assumed.
    ASSERT_TRUE(AddWAVBaseEntry("sender3@", "THREE.WAV"));
    int three = MatchSound("sender3@example.org");
    ASSERT_GE(three, 0);

    // OTHER.CNM is stamped five minutes earlier, so its message heads the list in all the scans
    // that follow.
    Put("INBOX.MBX", Mailbox(2), 0);
    Put("OTHER.CNM", "From: Other <other@x>\nSubject: unchanged\n", -5);
    EXPECT_EQ(ScanMailFiles(), 0);
    // Nothing was seen before: every message is new.
    EXPECT_EQ(ShownSounds(), (std::vector<int>{-1, -1, -1}));

    // Two messages are added and the file is stamped later.
    Put("INBOX.MBX", Mailbox(4), 10);
    EXPECT_EQ(ScanMailFiles(), 0);
    ASSERT_EQ(HeaderList.count, 5);
    std::vector<std::string> subjects;
    for (const Shown& s : ShownEntries()) subjects.push_back(s.subject);
    EXPECT_EQ(subjects, (std::vector<std::string>{"unchanged", "Message 0", "Message 1",
                                                  "Message 2", "Message 3"}));
    // In list order: the untouched file, then messages 0 and 1, which lay in the part of the
    // mailbox already seen, then message 2, new without a matching sound, and message 3, new with
    // the sound of sender3.
    EXPECT_EQ(ShownSounds(), (std::vector<int>{-2, -2, -2, -1, three}));

    // Scanned again unchanged, nothing is new.
    EXPECT_EQ(ScanMailFiles(), 0);
    EXPECT_EQ(ShownSounds(), (std::vector<int>{-2, -2, -2, -2, -2}));

    // Forgotten files count as wholly unseen again, but only a newer stamp makes news.
    ForgetSeenFiles();
    Put("INBOX.MBX", Mailbox(4), 20);
    EXPECT_EQ(ScanMailFiles(), 0);
    // OTHER.CNM was forgotten too, but its stamp is older than the newest one already seen, so its
    // message stays at -2. The mailbox moved from minute 10 to minute 20, and with nothing
    // remembered of its former size all four of its messages are new.
    EXPECT_EQ(ShownSounds(), (std::vector<int>{-2, -1, -1, -1, three}));
}

} // namespace
