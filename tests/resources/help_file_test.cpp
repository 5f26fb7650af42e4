// POSTLET.HLP as the build leaves it beside the program: the contents and every context number
// that the program's dialogs ask for open their topics in the help viewer, and every topic can be
// reached from the contents by its jumps.
#include "../platform/user/ui_fixture.h"

#include "dos/dos_namespace.h"
#include "support/test_support.h"
#include "winhelp/help_window.h"

#include <fstream>
#include <iterator>
#include <set>

namespace {

using namespace ui_tests;

// One test asks the viewer for topics through WinHelp and reads back the title of the page it
// shows; the other parses the same file directly and follows its jumps. The parser opens the host
// path from here, while WinHelp gets the DOS form kept in the fixture. POSTLET.HLP must have been
// built into POSTLET_BINARY_DIR before either test runs.
std::filesystem::path HelpPath() {
    return std::filesystem::path(POSTLET_BINARY_DIR) / "POSTLET.HLP";
}

class PostletHelp : public UiTest {
  protected:
    // The viewer is told to quit while the base fixture is still set up.
    void TearDown() override {
        WinHelp(0, file_.c_str(), HELP_QUIT, 0);
        UiTest::TearDown();
    }
    static std::string Title() {
        // With no topic open the title is "(none)", so a comparison fails with readable text
        // instead of following a null pointer.
        auto page = win16::winhelp::CurrentHelpPage();
        return page.topic != nullptr ? page.topic->title : "(none)";
    }
    std::string file_ = win16::dos::HostToDos(HelpPath());
};

TEST_F(PostletHelp, EachContextTheProgramUsesOpensItsTopic) {
    struct Context {
        DWORD number;
        const char* title;
    };
    static const Context contexts[] = {
        {1, "Postlet Setup"},        {2, "Postlet Colors"},    {4, "Postlet WAVBase"},
        {5, "Add entry to WAVBase"}, {6, "Login information"}, {7, "NetWare Server"},
    };
    testing_support::JournalRecorder journal;
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTENTS, 0));
    EXPECT_EQ(Title(), "Postlet Help Contents");
    // Each title differs from the one before it, beginning with the contents page, so a request
    // that leaves the old page showing fails here.
    for (const auto& c : contexts) {
        SCOPED_TRACE(c.title);
        EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTEXT, c.number));
        EXPECT_EQ(Title(), c.title);
    }
    EXPECT_TRUE(journal.MessageTexts().empty()) << "no request was refused";
}

TEST_F(PostletHelp, EveryTopicCanBeReachedFromTheContents) {
    std::ifstream in(HelpPath(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto read = win16::winhelp::ReadHelpFile(bytes);
    ASSERT_TRUE(read.document) << "the build wrote a file the viewer reads";
    const auto& document = *read.document;
    // The walk starts at the first topic, taken as the contents. A target is queued only when it
    // is new to `reached`, so topics that jump to each other do not loop for ever.
    std::set<uint32_t> reached{document.topics[0].context};
    std::vector<uint32_t> todo{document.topics[0].context};
    while (!todo.empty()) {
        const auto* topic = document.FindContext(todo.back());
        todo.pop_back();
        // Only runs of style Jump are followed; a topic named by another style of run alone counts
        // as not reached.
        for (const auto& block : topic->blocks)
            for (const auto& run : block.runs)
                if (run.style == win16::winhelp::RunStyle::Jump &&
                    reached.insert(run.target).second)
                    todo.push_back(run.target);
    }
    for (const auto& topic : document.topics)
        EXPECT_TRUE(reached.contains(topic.context)) << topic.title << " is reached by no jump";
}

} // namespace
