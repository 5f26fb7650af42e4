// WinExec: the program found as Windows finds it, the arguments split as a DOS command line and
// DOS paths among them turned into host paths, no shell, a process group of its own with the
// program's environment, Windows' error values, and the journal's "exec" line.
#include "kernel/command_line.h"
#include "kernel/tasks.h"
#include "platform/kernel/host_child.h"

#include "harness/journal.h"

#include <cstdlib>
#include <vector>

namespace {

using win16::kernel::SplitCommandLine;

TEST(CommandLine, SplitsAsADosProgramDoes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"mutt -f C:\\MAIL\\INBOX", {"mutt", "-f", "C:\\MAIL\\INBOX"}},
        {"a  \t b", {"a", "b"}},
        {"\"C:\\MY MAIL\\X\" y", {"C:\\MY MAIL\\X", "y"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"\"", {""}},
        {"a\\\\\"b c\"", {"a\\b c"}}, // two backslashes and a quote: one backslash, quotes open
        {"a\\\"b", {"a\"b"}},         // one backslash and a quote: a quote
        {"C:\\DIR\\ x", {"C:\\DIR\\", "x"}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

class WinExecTest : public HostChildTest {};

TEST_F(WinExecTest, RunsTheProgramWithHostArgumentsAndNoShell) {
    Reader("reader");
    Write("MAIL/INBOX", "");
    setenv("POSTLET_CHILD_MARK", "from the program", 1);
    std::vector<std::string> journal;
    win16::harness::SetJournalObserver([&](const std::string& line) { journal.push_back(line); });

    const char* command =
        "reader -f C:\\MAIL\\INBOX C:\\MAIL\\*.CNM \"C:\\MAIL\\NEW FILE\" $(touch${IFS}marker);ls "
        "relative\\path";
    UINT result = WinExec(command, SW_SHOWNORMAL);
    win16::harness::SetJournalObserver({});
    ASSERT_GE(result, 32u);

    std::string out = Output("reader");
    std::string mail = (root() / "MAIL").string();
    EXPECT_NE(out.find("arg=-f\narg=" + mail + "/INBOX\narg=" + mail + "/*.CNM\narg=" + mail +
                       "/NEW FILE\narg=$(touch${IFS}marker);ls\narg=relative\\path\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("mark=from the program\n"), std::string::npos) << out;
    std::string pid = out.substr(out.find("pid=") + 4);
    pid = pid.substr(0, pid.find('\n'));
    EXPECT_NE(out.find("pgid=" + pid + "\n"), std::string::npos) << "a group of its own: " << out;
    EXPECT_FALSE(std::filesystem::exists(root() / "marker")) << "no shell read the line";

    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(testing_support::JsonField(journal[0], "event"), "exec");
    EXPECT_EQ(testing_support::JsonField(journal[0], "command"), command);
    EXPECT_EQ(testing_support::JsonField(journal[0], "result"), std::to_string(result));

    Release("reader");
    EXPECT_TRUE(PumpUntil([&] { return win16::kernel::TaskOfHostProcess(std::stoi(pid)) == 0; }));
}

TEST_F(WinExecTest, FindsBareNamesInTheCurrentDirectoryAndAlongThePath) {
    MakeFolder("BIN");
    Reader("BIN/claws-mail");
    Reader("mutt");
    // The DOS PATH is the program's environment, made at start; the program's own folder and
    // the current directory come before it anyway, so the current directory serves here, and a
    // full name with its folder reaches any other.
    UINT first = WinExec("mutt one", SW_SHOWNORMAL);
    UINT second = WinExec("C:\\BIN\\CLAWS-MAIL.EXE two", SW_SHOWNORMAL);
    ASSERT_GE(first, 32u);
    ASSERT_GE(second, 32u);
    EXPECT_NE(first, second);
    EXPECT_NE(Output("mutt").find("arg=one\n"), std::string::npos);
    EXPECT_NE(Output("BIN/claws-mail").find("arg=two\n"), std::string::npos);
    Release("mutt");
    Release("BIN/claws-mail");
    size_t tasks = 0;
    EXPECT_TRUE(PumpUntil([&] { return (tasks = win16::kernel::Tasks().size()) == 1; }))
        << tasks << " tasks left";
}

TEST_F(WinExecTest, AnswersWindowsErrorValues) {
    Write("DATA.EXE", "not a program\n"); // no execute bit
    Write("garbage", "\x01\x02\x03 no interpreter line");
    std::filesystem::permissions(root() / "garbage", std::filesystem::perms::owner_all);
    struct Case {
        const char* command;
        UINT result;
    };
    const Case cases[] = {
        {"", 2},
        {"   ", 2},
        {"nothere", 2},
        {"C:\\nothere.exe arg", 2},
        {"C:\\NOFOLDER\\X.EXE", 3},
        {"Q:\\X.EXE", 3},
        {"DATA.EXE", 11},
        {"C:\\garbage", 11},
    };
    size_t before = win16::kernel::Tasks().size();
    for (const Case& c : cases) EXPECT_EQ(WinExec(c.command, SW_SHOWNORMAL), c.result) << c.command;
    EXPECT_EQ(win16::kernel::Tasks().size(), before) << "no task was entered";
}

} // namespace
