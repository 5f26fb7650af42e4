// Expansion and reinsertion of "$NAME$" references against the real DOS environment.
#include "paths/environment.h"

#include "dos/dos_namespace.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;

// Runs tables of texts through ExpandEnvironment and ReinsertEnvironment and compares both the
// text given back and the messages shown. The fixture sets its variables in the process
// environment and then calls InitEnvironment, which has to come last because it carries them over
// to the DOS environment. TearDown goes the same way in reverse, so that no variable reaches the
// next test.
class EnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Set("PT_A", "alpha");
        Set("PT_B", "$PT_A$"); // a value is not expanded again
        Set("PT_EMPTY", "");
        Set("PT_LONG", std::string(200, 'L'));
        Set("PT_DIR", "C:\\Apps\\Mail");
        Set("PT_DOLLAR", "C:\\A$B");
        Set("PT_SUB", "SUB");
        // 79 characters is the longest name that can be looked up; the failure table tries 80.
        Set(std::string(79, 'N'), "seventy-nine");
        win16::dos::InitEnvironment();
    }
    void TearDown() override {
        for (const auto& name : names_) unsetenv(name.c_str());
        win16::dos::InitEnvironment();
    }
    // Variables are set through here so that their names are recorded; TearDown removes only
    // recorded ones.
    void Set(const std::string& name, const std::string& value) {
        setenv(name.c_str(), value.c_str(), 1);
        names_.push_back(name);
    }

    std::vector<std::string> names_;
};

TEST_F(EnvironmentTest, ExpansionTable) {
    struct Case {
        std::string text;
        std::string result;
    };
    // A "$" that closes a reference is not paired with the one after it. In "$PT_A$$$" the second
    // "$" ends the name and the remaining two give one "$"; in "$PT_LONG$$PT_LONG$" the middle two
    // close one reference and open the next, giving 400 characters that are cut to 254.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain text", "plain text"},
        {"a$$b", "a$b"},
        {"$$$$", "$$"},
        {"$PT_A$", "alpha"},
        {"x$PT_A$y$PT_A$z", "xalphayalphaz"},
        {"$PT_B$", "$PT_A$"},
        {"[$PT_EMPTY$]", "[]"},
        {"$PT_A$$$", "alpha$"},
        {"$" + std::string(79, 'N') + "$", "seventy-nine"},
        {"$PT_LONG$$PT_LONG$", std::string(254, 'L')}, // cut at the capacity
    };
    for (const auto& c : cases) {
        JournalRecorder journal;
        LPSTR result = ExpandEnvironment(c.text.c_str());
        ASSERT_NE(result, nullptr) << c.text;
        EXPECT_EQ(std::string(result), c.result) << c.text;
        EXPECT_TRUE(journal.MessageTexts().empty()) << c.text;
    }
}

TEST_F(EnvironmentTest, FailuresShowOneMessageAndGiveNothing) {
    const std::string invalid = "Invalid environment variable:\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // The text is read from the left and the first failure ends it, so "$NOPE$" is reported and
    // "$UNCLOSED" is not. The name of 80 N is shown cut to 79, yet it must not be taken for the
    // variable of 79 N that the fixture defines.
    const std::vector<Case> cases = {
        {"end$", "Malformed environment variable"},
        {"$PT_A", "Malformed environment variable"},
        {"$PT_A$ and $", "Malformed environment variable"},
        {"$PT_NOT_DEFINED$", invalid + "PT_NOT_DEFINED"},
        {"$pt_a$", invalid + "pt_a"}, // the name is looked up with its case
        {"ok $PT_A$ $NOPE$ $UNCLOSED", invalid + "NOPE"},
        {std::string("$").append(80, 'N').append("$"), invalid + std::string(79, 'N')},
        {std::string(300, 'x') + "$NOPE$", invalid + "NOPE"}, // reported past the cut as well
    };
    for (const auto& c : cases) {
        JournalRecorder journal;
        EXPECT_EQ(ExpandEnvironment(c.text.c_str()), nullptr) << c.text;
        EXPECT_EQ(journal.MessageTexts(), std::vector<std::string>{c.message}) << c.text;
    }
}

TEST_F(EnvironmentTest, ResultStaysUntilTheNextExpansion) {
    LPSTR first = ExpandEnvironment("$PT_A$");
    LPSTR second = ExpandEnvironment("other");
    // Both calls give the same buffer, so a caller that needs a result for longer has to copy it
    // first.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "other");
}

TEST_F(EnvironmentTest, ReinsertionTable) {
    struct Case {
        std::string templateText;
        std::string chosen;
        std::string result;
    };
    // Values are matched without regard to case, and what follows them is taken from the choice
    // with each "$" doubled. Literal text before a reference need not occur in the choice, as
    // "a$$b $PT_DIR$" shows. A template with an undefined or unclosed reference gives the choice
    // back unchanged. The capacity is 149 characters: after 148 p a doubled "$" would need 150, so
    // it is left out whole.
    const std::vector<Case> cases = {
        {"$PT_DIR$\\reader.exe", "c:\\apps\\mail\\other.exe", "$PT_DIR$\\other.exe"},
        {"$PT_DIR$\\$PT_SUB$\\x", "c:\\apps\\mail\\sub\\y", "$PT_DIR$\\$PT_SUB$\\y"},
        {"$PT_A$$PT_A$", "alphaalpha", "$PT_A$$PT_A$"},
        {"$PT_DOLLAR$\\f", "c:\\a$b\\g", "$PT_DOLLAR$\\g"},
        {"", "c:\\a$b.exe", "c:\\a$$b.exe"},
        {"a$$b $PT_DIR$", "c:\\apps\\mail\\x", "$PT_DIR$\\x"},
        {"$PT_DIR$", "d:\\elsewhere\\x", "d:\\elsewhere\\x"},
        {"$PT_EMPTY$x", "c:\\x", "c:\\x"},
        {"$PT_NOT_DEFINED$\\x", "c:\\a$b", "c:\\a$b"}, // given back undoubled
        {"$PT_DIR$ $UNCLOSED", "c:\\apps\\mail\\$x", "c:\\apps\\mail\\$x"},
        {"", std::string(160, 'p'), std::string(149, 'p')},
        {"", std::string(148, 'p') + "$", std::string(148, 'p')}, // "$$" is never split
    };
    for (const auto& c : cases) {
        JournalRecorder journal;
        LPSTR result = ReinsertEnvironment(c.templateText.c_str(), c.chosen.c_str());
        EXPECT_EQ(std::string(result), c.result) << c.templateText << " | " << c.chosen;
        EXPECT_TRUE(journal.MessageTexts().empty());
    }
}

TEST_F(EnvironmentTest, ReinsertedPathExpandsToTheChosenOne) {
    std::string chosen = "c:\\apps\\mail\\sub\\a$b.exe";
    std::string reinserted = ReinsertEnvironment("$PT_DIR$\\$PT_SUB$\\x.exe", chosen.c_str());
    EXPECT_EQ(reinserted, "$PT_DIR$\\$PT_SUB$\\a$$b.exe");
    // The doubled "$" becomes single again. The directories now have the case of the variables'
    // values, which names the same file because DOS ignores case.
    EXPECT_STREQ(ExpandEnvironment(reinserted.c_str()), "C:\\Apps\\Mail\\SUB\\a$b.exe");
}

} // namespace
