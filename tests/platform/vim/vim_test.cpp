// VIM.DLL as the program uses it: loaded by file name and bound by name, over post offices the
// tests write (a users file with salted hashes and one Maildir a user), with VIM.INI in a Windows
// directory of the test's own.
#include <gtest/gtest.h>

#include <vim.h>
#include <win16/password_hash.h>
#include <windows.h>

#include "platform/kernel/scoped_environment.h"
#include "support/mail_store.h"
#include "support/test_support.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kernel_tests::ScopedVariable;

namespace {

// Entry points of the library, which is loaded at run time and not linked. Taking each type from
// the header's declaration keeps the signatures in step with it. The fixture creates this with
// null pointers and SetUp fills them through Bind.
struct Vim {
    decltype(&VIMInitialize) initialize;
    decltype(&VIMTerminate) terminate;
    decltype(&VIMQueryCapability) queryCapability;
    decltype(&VIMOpenSession) openSession;
    decltype(&VIMCloseSession) closeSession;
    decltype(&VIMOpenMessageContainer) openContainer;
    decltype(&VIMCloseMessageContainer) closeContainer;
    decltype(&VIMEnumerateMessages) enumerate;
};

// Looks up one export and stores it with the type of the member passed in. The cast goes through a
// plain function pointer because GetProcAddress returns a generic type. The result comes back by
// reference since ASSERT_NE can only be used in a function returning void.
template <typename T> void Bind(HINSTANCE library, const char* name, T& entry) {
    entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    ASSERT_NE(entry, nullptr) << name;
}

// What one enumeration call gave.
struct Enumerated {
    VIMSTATUS status = -1;
    WORD count = 0;
    WORD more = 0;
    std::string sender;
    std::string address;
    std::string subject;
    // Compared byte by byte as unsigned values from the front, so a less-than on two dates works
    // as a time comparison as long as the high bytes come first.
    std::array<BYTE, VIM_DATE_SIZE> date{};
};

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Keys are relative to the root, so a file moved from new/ to cur/ shows up as a
        // difference even if its bytes are the same.
        std::string key = fs::relative(entry.path(), root).string();
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[key] = bytes.str();
        } else {
            // Folders get an entry as well, so that adding or removing an empty one changes the
            // snapshot.
            files[key] = "<folder>";
        }
    }
    return files;
}

// Gives each test a post office with the user alice, a Windows directory for VIM.INI and a freshly
// initialized library. Tests add messages with Deliver, get handles from Open and Container, and
// read with Next or Walk. Members are destroyed in reverse order, so the variable naming the
// Windows directory is gone before the temporary directory it points into.
class VimLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the library is loaded, so that no call into it can look for VIM.INI outside
        // the test's own directory.
        windows_.emplace("POSTLET_WINDIR", (dir_.path() / "windows").string());
        fs::create_directories(dir_.path() / "windows");
        AddUser("alice", "secret");
        library_ = LoadLibrary("VIM.DLL");
        // LoadLibrary reports errors as values up to 32; only a larger value is a library handle.
        ASSERT_GT(library_, 32);
        Bind(library_, "VIMInitialize", vim_.initialize);
        Bind(library_, "VIMTerminate", vim_.terminate);
        Bind(library_, "VIMQueryCapability", vim_.queryCapability);
        Bind(library_, "VIMOpenSession", vim_.openSession);
        Bind(library_, "VIMCloseSession", vim_.closeSession);
        Bind(library_, "VIMOpenMessageContainer", vim_.openContainer);
        Bind(library_, "VIMCloseMessageContainer", vim_.closeContainer);
        Bind(library_, "VIMEnumerateMessages", vim_.enumerate);
        ASSERT_EQ(vim_.initialize(), VIMSTS_SUCCESS);
    }
    // Google Test runs this even when SetUp stopped at a failed assertion, so the pointer may
    // still be null and library_ may hold an error value. Terminating comes first because the
    // function lives in the library that is then freed.
    void TearDown() override {
        if (vim_.terminate != nullptr) vim_.terminate();
        if (library_ > 32) FreeLibrary(library_);
    }

    fs::path PostOffice() const { return dir_.path() / "po"; }
    fs::path Maildir(const std::string& user = "alice") const { return PostOffice() / user; }

    // Creates the three Maildir folders and adds a line of name, colon and salted hash to the
    // users file. The folders come first because that also creates the post office directory,
    // which opening the file would not do. Appending keeps the users added earlier.
    void AddUser(const std::string& name, const std::string& password) {
        auto hash = win16::password::Hash(password);
        ASSERT_TRUE(hash);
        for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(Maildir(name) / sub);
        std::ofstream(PostOffice() / "USERS", std::ios::app) << name << ':' << *hash << "\n";
    }
    void Ini(const std::string& text) { dir_.Write("windows/VIM.INI", "[VIM]\r\n" + text); }

    // A message file; `name` is its file name below the Maildir ("new/1700000001.a" ...).
    void Deliver(const std::string& name, const std::string& text) {
        // Binary mode writes line ends and zero bytes exactly as the test gives them.
        std::ofstream(Maildir() / name, std::ios::binary) << text;
    }

    // A null path here means the test's own post office, not the library's default one. Tests of
    // the default call openSession directly.
    DWORD Open(LPCSTR path = nullptr) {
        std::string office = PostOffice().string();
        DWORD session = 0;
        EXPECT_EQ(vim_.openSession(path != nullptr ? path : office.c_str(), "alice", "secret", 100,
                                   16, &session),
                  VIMSTS_SUCCESS);
        return session;
    }
    // The null name opens the user's own Maildir.
    DWORD Container(DWORD session) {
        DWORD container = 0;
        EXPECT_EQ(vim_.openContainer(session, nullptr, &container), VIMSTS_SUCCESS);
        return container;
    }

    // One call as the program makes it, with buffers of the sizes given.
    Enumerated Next(DWORD container, VIMPOSITION& position, long unread = 0,
                    DWORD senderSize = VIM_SENDER_SIZE, DWORD subjectSize = 80,
                    DWORD dateSize = VIM_DATE_SIZE) {
        // The buffers are longer than the sizes passed on, and the rest serves as a guard area.
        // With the default sizes, 16 bytes remain after the sender, 16 after the subject (96 - 80)
        // and 4 after the date (16 - 12). Any change to the 0xAA fill there is an overrun.
        std::vector<BYTE> sender(VIM_SENDER_SIZE + 16, 0xAA), subject(96, 0xAA), date(16, 0xAA);
        VIMATTRDESC descriptors[3] = {{VIMSEL_FROM, senderSize, sender.data()},
                                      {VIMSEL_SUBJECT, subjectSize, subject.data()},
                                      {VIMSEL_DATE, dateSize, date.data()}};
        Enumerated out;
        // The count goes in as the number of messages wanted and comes back as the number
        // delivered, so 0 with a success status means the end was reached.
        out.count = 1;
        // The position is passed by address and moves on with each message delivered, which is how
        // repeated calls walk through the container.
        out.status = vim_.enumerate(container, &position, 1, 3, descriptors, &out.count, 58, 0,
                                    unread, &out.more);
        // Nothing past the sizes given is touched.
        for (size_t i = senderSize; i < sender.size(); ++i) EXPECT_EQ(sender[i], 0xAA) << i;
        for (size_t i = subjectSize; i < subject.size(); ++i) EXPECT_EQ(subject[i], 0xAA) << i;
        for (size_t i = dateSize; i < date.size(); ++i) EXPECT_EQ(date[i], 0xAA) << i;
        // The buffers are read only when a message was delivered. Otherwise they may still hold
        // nothing but the fill, which has no terminator for the string conversions to stop at.
        if (out.status == VIMSTS_SUCCESS && out.count == 1) {
            out.sender = reinterpret_cast<const char*>(sender.data() + VIM_SENDER_NAME_OFFSET);
            out.address = reinterpret_cast<const char*>(sender.data() + VIM_SENDER_ADDRESS_OFFSET);
            out.subject = reinterpret_cast<const char*>(subject.data());
            std::memcpy(out.date.data(), date.data(), VIM_DATE_SIZE);
        }
        return out;
    }

    // Every message of a walk from the start, as the program walks.
    std::vector<Enumerated> Walk(DWORD container, long unread = 0) {
        std::vector<Enumerated> all;
        VIMPOSITION position{};
        // The limit ends the walk if the position should ever stop advancing; the test then fails
        // on the number of messages instead of hanging.
        for (int guard = 0; guard < 10000; ++guard) {
            Enumerated e = Next(container, position, unread);
            if (e.status != VIMSTS_SUCCESS || e.count != 1) break;
            // Stored before the more flag is tested, because the last message arrives together
            // with a more flag of 0.
            all.push_back(e);
            if (!e.more) break;
        }
        return all;
    }

    // Puts the build directory in the search path, so that SetUp finds VIM.DLL by its bare file
    // name.
    ScopedVariable path_{"POSTLET_PATH", POSTLET_BINARY_DIR};
    testing_support::TempDir dir_;
    // Optional because it is filled in SetUp, from the path of dir_. Being declared after dir_, it
    // is also destroyed before it.
    std::optional<ScopedVariable> windows_;
    HINSTANCE library_ = 0;
    Vim vim_{};
};

TEST_F(VimLibrary, SessionsCheckThePostOfficeTheUserAndThePassword) {
    // Stored as "Bob" and opened as "BOB" below, to show that user names are matched without
    // regard to case.
    AddUser("Bob", "hunter2");
    const std::string office = PostOffice().string();
    const std::string missing = (dir_.path() / "nowhere").string();
    struct Case {
        const char* what;
        const char* path;
        const char* name;
        const char* password;
        VIMSTATUS expected;
    } cases[] = {
        {"right password", office.c_str(), "alice", "secret", VIMSTS_SUCCESS},
        {"name in another case", office.c_str(), "BOB", "hunter2", VIMSTS_SUCCESS},
        {"wrong password", office.c_str(), "alice", "hunter2", VIMSTS_INVALID_PASSWORD},
        {"empty password", office.c_str(), "alice", "", VIMSTS_INVALID_PASSWORD},
        {"unknown user", office.c_str(), "carol", "secret", VIMSTS_NAME_NOT_FOUND},
        {"no post office there", missing.c_str(), "alice", "secret", VIMSTS_OPEN_FAILURE},
        {"no path and no default", nullptr, "alice", "secret", VIMSTS_INVALID_CONFIGURATION},
        {"empty path", "", "alice", "secret", VIMSTS_OPEN_FAILURE},
        {"no name", office.c_str(), nullptr, "secret", VIMSTS_ALL_PARAMS_REQUIRED},
    };
    // These cases run before VIM.INI names a post office, since the null path is expected to fail
    // for want of a default.
    for (const Case& c : cases) {
        // A value other than 0 shows that a refused call clears the handle itself and does not
        // just leave it alone.
        DWORD session = 0xDEAD;
        EXPECT_EQ(vim_.openSession(c.path, c.name, c.password, 100, 16, &session), c.expected)
            << c.what;
        if (c.expected == VIMSTS_SUCCESS) {
            EXPECT_NE(session, 0u) << c.what;
            EXPECT_EQ(vim_.closeSession(session), VIMSTS_SUCCESS) << c.what;
            // The second close must be refused, which proves that the first one really ended the
            // session.
            EXPECT_EQ(vim_.closeSession(session), VIMSTS_INVALID_OBJECT) << c.what;
        } else {
            EXPECT_EQ(session, 0u) << c.what;
        }
    }

    // The default post office of VIM.INI serves a null path, not an empty one; a DOS path
    // reaches the post office through the drive table.
    Ini("PostOffice=" + office + "\r\n");
    DWORD session = 0;
    EXPECT_EQ(vim_.openSession(nullptr, "alice", "secret", 100, 16, &session), VIMSTS_SUCCESS);
    EXPECT_EQ(vim_.closeSession(session), VIMSTS_SUCCESS);
    EXPECT_EQ(vim_.openSession("", "alice", "secret", 100, 16, &session), VIMSTS_OPEN_FAILURE);
    // MapDrives is given this directory again after the check, together with an empty drive table,
    // so the mapping of C: does not reach later tests.
    const fs::path saved = fs::current_path();
    testing_support::MapDrives("C=" + dir_.path().string(), dir_.path());
    // The folder on disk is "po", so this also shows that the DOS path finds it regardless of
    // case.
    EXPECT_EQ(vim_.openSession("C:\\PO", "alice", "secret", 100, 16, &session), VIMSTS_SUCCESS);
    EXPECT_EQ(vim_.closeSession(session), VIMSTS_SUCCESS);
    testing_support::MapDrives("", saved);

    // After VIMTerminate nothing opens until the next VIMInitialize.
    session = Open();
    // The session is left open on purpose: terminating must invalidate it without a close. The
    // library is then initialized again, which also gives the terminate call in TearDown its
    // partner.
    ASSERT_EQ(vim_.terminate(), VIMSTS_SUCCESS);
    EXPECT_EQ(vim_.closeSession(session), VIMSTS_INVALID_OBJECT);
    EXPECT_EQ(vim_.openSession(office.c_str(), "alice", "secret", 100, 16, &session),
              VIMSTS_FAILURE);
    ASSERT_EQ(vim_.initialize(), VIMSTS_SUCCESS);
    EXPECT_NE(Open(), 0u);
}

// The size includes the terminator. With 16 bytes "Notes Domino Messaging" keeps 15 characters and
// becomes "Notes Domino Me", and with 6 bytes it keeps 5. An INI file without a Provider line
// gives the built-in name.
TEST_F(VimLibrary, TheProviderNameComesFromVimIniCutToTheBuffer) {
    struct Case {
        const char* ini;
        WORD size;
        const char* expected;
    } cases[] = {
        {"", 16, "cc:Mail"},
        {"Provider=cc:Mail\r\n", 16, "cc:Mail"},
        {"Provider=Notes Domino Messaging\r\n", 16, "Notes Domino Me"},
        {"Provider=Notes Domino Messaging\r\n", 6, "Notes"},
    };
    for (const Case& c : cases) {
        Ini(c.ini);
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(vim_.queryCapability(VIMSEL_PRODUCT_NAME, c.size, buffer), VIMSTS_SUCCESS);
        EXPECT_STREQ(buffer, c.expected) << c.ini;
        // Bytes from the stated size onward belong to the caller and must still hold the fill.
        for (size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'x') << i;
    }
    char buffer[16];
    EXPECT_EQ(vim_.queryCapability(73, sizeof buffer, buffer), VIMSTS_INVALID_SELECTOR);
}

TEST_F(VimLibrary, MessagesComeInDeliveryOrderWithSenderSubjectDateAndTheUnreadFilter) {
    // The messages are written out of order and spread over both folders. Their order has to come
    // from the number that starts each file name: 1700000100, 1700000200, 1700000300, then
    // 1800000000.
    Deliver("cur/1700000300.c.host:2,S",
            "From: Carol <carol@example.org>\nSubject: read already\n\nbody\n");
    Deliver("new/1700000100.a.host", "From: \"Alice A.\" <alice@example.org>\r\n"
                                     "Subject: first\r\n\r\nbody\r\n");
    // In cur/ but with no flag after "2,", so this one still counts as unread. Being unread
    // depends on the S flag and not on the folder.
    Deliver("cur/1700000200.b.host:2,", "From: bob@example.org\nSubject: =?UTF-8?Q?caf=C3=A9?=\n"
                                        "\nbody\n");
    Deliver("new/1800000000.d.host", "From: Dave <dave@example.org>\nSubject: latest\n\n");
    // Taken before the container opens and compared at the end, to prove that listing messages
    // neither moves, renames nor changes a file.
    const auto before = Snapshot(Maildir());

    DWORD container = Container(Open());
    auto all = Walk(container);
    ASSERT_EQ(all.size(), 4u);
    const char* senders[] = {"Alice A.", "bob@example.org", "Carol", "Dave"};
    // The encoded subject holds é as the two UTF-8 bytes C3 A9; the program receives the single
    // byte E9 of the Windows character set.
    const char* subjects[] = {"first", "caf\xE9", "read already", "latest"};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].sender, senders[i]) << i;
        EXPECT_EQ(all[i].subject, subjects[i]) << i;
        EXPECT_EQ(all[i].more, i + 1 < all.size() ? 1 : 0) << i;
        if (i > 0) {
            EXPECT_LT(all[i - 1].date, all[i].date) << "byte order is time order " << i;
        }
    }
    EXPECT_EQ(all[0].address, "alice@example.org");
    // 1700000100 s is day 19675 (0x00004CDB), second 1700000100 - 19675 * 86400 = 80100 (0x138E4).
    const std::array<BYTE, 12> date = {0, 0, 0, 0, 0x00, 0x00, 0x4C, 0xDB, 0x00, 0x01, 0x38, 0xE4};
    // The day is in bytes 4 to 7 and the second of the day in bytes 8 to 11, both with the high
    // byte first. That order is what lets the loop above compare dates as plain bytes.
    EXPECT_EQ(all[0].date, date);

    // Unread only: the message with the S flag is left out, also from the more flag's view.
    auto unread = Walk(container, 1);
    ASSERT_EQ(unread.size(), 3u);
    EXPECT_EQ(unread[0].subject, "first");
    EXPECT_EQ(unread[1].subject, "caf\xE9");
    EXPECT_EQ(unread[2].subject, "latest");

    // Past the end the count is 0 and the call still succeeds.
    VIMPOSITION position{};
    // A zeroed position is the start of the container. Four calls use up the four messages, and a
    // fifth must find nothing.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Next(container, position).count, 1);
    Enumerated end = Next(container, position);
    EXPECT_EQ(end.status, VIMSTS_SUCCESS);
    EXPECT_EQ(end.count, 0);
    EXPECT_EQ(end.more, 0);

    EXPECT_EQ(vim_.closeContainer(container), VIMSTS_SUCCESS);
    EXPECT_EQ(vim_.closeContainer(container), VIMSTS_INVALID_OBJECT);
    EXPECT_EQ(Snapshot(Maildir()), before);
}

TEST_F(VimLibrary, AHundredAndFiftyMessagesAreAllEnumerated) {
    // Odd numbers go to new/ without a flag and even ones to cur/ marked as seen, so exactly 75 of
    // the 150 are unread. The time in the file name grows with i, so message i must come out at
    // index i.
    for (int i = 0; i < 150; ++i)
        Deliver((i % 2 ? "new/" : "cur/") + std::to_string(1700000000 + i) + ".m" +
                    std::to_string(i) + (i % 2 ? "" : ":2,S"),
                "From: Sender " + std::to_string(i) + " <s@example.org>\nSubject: n" +
                    std::to_string(i) + "\n\n");
    DWORD container = Container(Open());
    auto all = Walk(container);
    ASSERT_EQ(all.size(), 150u);
    for (int i = 0; i < 150; ++i) EXPECT_EQ(all[i].subject, test_mail_store::NumberedSubject(i));
    EXPECT_EQ(Walk(container, 1).size(), 75u);
}

TEST_F(VimLibrary, MalformedHeadersAndSmallBuffersAreCutNeverOverrun) {
    const std::string longName(3000, 'N');
    const std::string longSubject(200, 's');
    Deliver("new/1700000001.a", "no header at all, just a line without a colon");
    // The length is given because the text contains a zero byte; without it the string would end
    // after the first three bytes. The 12 bytes are four control and high bytes, "binary" and two
    // line feeds.
    Deliver("new/1700000002.b", std::string("\x01\x02\xFF\0binary\n\n", 12));
    Deliver("new/1700000003.c", "Subject: only a subject\n\n");
    Deliver("new/1700000004.d",
            "From: " + longName + " <l@example.org>\nSubject: " + longSubject + "\n\n");
    Deliver("new/1700000005.e", "subject: folded\n  over two lines\nFROM: x@example.org\n\n");
    Deliver("new/1700000006.f", "");
    DWORD container = Container(Open());
    auto all = Walk(container);
    // Files with no usable header, and even the empty one, are still delivered as messages with
    // empty fields.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].sender, "");
    EXPECT_EQ(all[0].subject, "");
    EXPECT_EQ(all[2].sender, "");
    EXPECT_EQ(all[2].subject, "only a subject");
    // The name fills the space from its offset to the end of the sender buffer, less one byte for
    // the terminator. The subject below is likewise cut to 79 characters in its 80 bytes.
    EXPECT_EQ(all[3].sender, std::string(VIM_SENDER_SIZE - VIM_SENDER_NAME_OFFSET - 1, 'N'));
    EXPECT_EQ(all[3].subject, std::string(79, 's'));
    // Unfolding removes only the line break, so both spaces that begin the second line remain.
    // This message also shows that header names match in any case, and that a bare address serves
    // as the sender's name.
    EXPECT_EQ(all[4].subject, "folded  over two lines");
    EXPECT_EQ(all[4].sender, "x@example.org");
    EXPECT_EQ(all[5].subject, "");

    // Smaller buffers than the program's are filled to their size; too small for the field is an
    // error that leaves the position where it was.
    struct Case {
        // The sender's name starts at offset 264. A size of 300 therefore leaves 300 - 264 - 1 =
        // 35 characters, 265 has room for the terminator only and gives an empty name, and 264 has
        // no room at all and is an error. A subject of 10 bytes keeps 9 characters, 1 byte keeps
        // none, and 0 is an error. The date is never cut, so 11 bytes are too few.
        DWORD sender, subject, date;
        VIMSTATUS expected;
        size_t senderLength, subjectLength;
    } cases[] = {
        {300, 10, 12, VIMSTS_SUCCESS, 35, 9},
        {265, 1, 12, VIMSTS_SUCCESS, 0, 0},
        {264, 80, 12, VIMSTS_BUF_TOO_SMALL, 0, 0},
        {VIM_SENDER_SIZE, 0, 12, VIMSTS_BUF_TOO_SMALL, 0, 0},
        {VIM_SENDER_SIZE, 80, 11, VIMSTS_BUF_TOO_SMALL, 0, 0},
    };
    for (const Case& c : cases) {
        VIMPOSITION position{};
        // Three calls bring the position to the message with the long name and subject, the one
        // whose fields exceed every size in the table.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Next(container, position).count, 1);
        VIMPOSITION kept = position;
        Enumerated e = Next(container, position, 0, c.sender, c.subject, c.date);
        EXPECT_EQ(e.status, c.expected) << c.sender << " " << c.subject << " " << c.date;
        if (c.expected == VIMSTS_SUCCESS) {
            EXPECT_EQ(e.sender.size(), c.senderLength);
            EXPECT_EQ(e.subject.size(), c.subjectLength);
        } else {
            // An unchanged position lets the caller repeat the call with larger buffers and get
            // the same message, not the one after it.
            EXPECT_EQ(std::memcmp(&kept, &position, sizeof kept), 0);
        }
    }
}

TEST_F(VimLibrary, AVanishedOrBrokenMaildirAnswersAnErrorValue) {
    Deliver("new/1700000001.a", "Subject: one\n\n");
    Deliver("new/1700000002.b", "Subject: two\n\n");
    Deliver("new/1700000003.c", "Subject: three\n\n");
    // The session is opened once and outlives all the changes below, so the errors that follow
    // come from the state of the Maildir and not from the login.
    DWORD session = Open();

    // A message taken out after the container opened is passed over; one a reader moved into
    // cur/ with a flag is still found.
    DWORD container = Container(session);
    fs::remove(Maildir() / "new/1700000001.a");
    fs::rename(Maildir() / "new/1700000002.b", Maildir() / "cur/1700000002.b:2,S");
    auto all = Walk(container);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].subject, "two");
    EXPECT_EQ(all[1].subject, "three");

    // The whole Maildir gone under an open container.
    fs::rename(Maildir(), PostOffice() / "gone");
    VIMPOSITION position{};
    // The container handle itself is still valid, so the answer is a read failure and not an
    // invalid object or an empty end of list.
    EXPECT_EQ(Next(container, position).status, VIMSTS_READ_FAILURE);
    DWORD other = 0;
    EXPECT_EQ(vim_.openContainer(session, nullptr, &other), VIMSTS_OPEN_FAILURE);
    EXPECT_EQ(other, 0u);

    // A Maildir without its cur/ folder does not open.
    fs::rename(PostOffice() / "gone", Maildir());
    // The Maildir has its old name back by now, which leaves the lost cur/ folder as the only
    // reason for the refusal.
    fs::remove_all(Maildir() / "cur");
    EXPECT_EQ(vim_.openContainer(session, nullptr, &other), VIMSTS_OPEN_FAILURE);

    // Bad handles and positions.
    VIMPOSITION foreign{};
    // Positions are meant to come from a zeroed start or an earlier call. A value made up by the
    // caller is refused as a bad parameter.
    foreign.bytes[0] = 200;
    EXPECT_EQ(Next(container, foreign).status, VIMSTS_BAD_PARAM);
    EXPECT_EQ(Next(0x1234, position).status, VIMSTS_INVALID_OBJECT);
    EXPECT_EQ(vim_.openContainer(0x1234, nullptr, &other), VIMSTS_INVALID_OBJECT);
    // Names other than the null one are not found, whether they look like a folder or like a path
    // that leads to another user's Maildir.
    EXPECT_EQ(vim_.openContainer(session, "Archive", &other), VIMSTS_NAME_NOT_FOUND);
    EXPECT_EQ(vim_.openContainer(session, "../bob", &other), VIMSTS_NAME_NOT_FOUND);
}

TEST_F(VimLibrary, TheUserCommandStoresOnlyASaltedHash) {
    const std::string office = PostOffice().string();
    // Runs the command with the password on its standard input. The arguments after the script
    // become $0 (the program), $1 (the post office), $2 (the password) and $3 (the user name), so
    // the shell need not quote them. A pipeline exits with the status of its last command, which
    // is the one under test.
    auto run = [&](const std::string& name, const std::string& password) {
        return testing_support::Run("/bin/sh",
                                    {"-c", "printf '%s\\n' \"$2\" | \"$0\" \"$1\" \"$3\"",
                                     POSTLET_VIM_USER, office, password, name},
                                    {}, dir_.path())
            .exitCode;
    };
    // The colon in this password is also the character that separates the fields of the users
    // file, and the space checks that the line is taken whole.
    ASSERT_EQ(run("Carol", "pa:ss word"), 0);
    // SetUp already stored alice, so this replaces her password and the old one must stop working
    // below.
    ASSERT_EQ(run("alice", "changed"), 0);
    // Taken as a path below the post office, this name would create a folder next to it, where the
    // following check looks.
    EXPECT_NE(run("../evil", "x"), 0);
    EXPECT_FALSE(fs::exists(dir_.path() / "evil"));

    std::ifstream in(PostOffice() / "USERS");
    // The whole file is read as text, so a password in plain form would be found wherever it
    // stood.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("pa:ss word"), std::string::npos);
    EXPECT_EQ(text.find("changed"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Maildir("Carol") / "new"));

    DWORD session = 0;
    // Opening with the new password proves that the stored hash is one the library accepts, and
    // the lower-case name that the entry for "Carol" is found in any case.
    EXPECT_EQ(vim_.openSession(office.c_str(), "carol", "pa:ss word", 100, 16, &session),
              VIMSTS_SUCCESS);
    EXPECT_EQ(vim_.openSession(office.c_str(), "alice", "secret", 100, 16, &session),
              VIMSTS_INVALID_PASSWORD);
    EXPECT_EQ(vim_.openSession(office.c_str(), "alice", "changed", 100, 16, &session),
              VIMSTS_SUCCESS);
}

} // namespace
