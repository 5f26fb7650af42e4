// Binding run-time libraries by name, over the small test libraries that the tests' build puts in
// a folder of their own (searched through POSTLET_PATH).
#include "common/bindlibrary.h"

#include "kernel/kernel_internal.h"
#include "platform/kernel/scoped_environment.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::JournalRecorder;

typedef intptr_t(FAR PASCAL* ANSWERPROC)();

intptr_t FAR PASCAL Unset() {
    return -1;
}

// Two entries of one library, with the record of the library that a source would keep.
struct Binding {
    ANSWERPROC first = Unset;
    ANSWERPROC second = Unset;
    HINSTANCE handle = 0;
    WORD bound = 0;
    LIBRARYENTRY entries[2];
    RUNTIMELIBRARY library;

    Binding(LPCSTR file, LPCSTR firstName, LPCSTR secondName)
        : entries{LibraryEntry(firstName, &first), LibraryEntry(secondName, &second)},
          library(RuntimeLibrary(file, entries, &handle, &bound)) {}
    ~Binding() { UnbindLibrary(&library); }
};

class BindLibraryTest : public ::testing::Test {
  protected:
    kernel_tests::ScopedVariable path_{"POSTLET_PATH", POSTLET_TESTLIBS};
};

TEST_F(BindLibraryTest, BindsEveryEntryOnceAndUnbindsTheLibrary) {
    JournalRecorder journal;
    Binding plain("EXPPLAIN.DLL", "PlainAnswer", "PlainVersion");
    ASSERT_TRUE(BindLibrary(&plain.library));
    EXPECT_EQ(plain.bound, 1);
    ASSERT_GT(plain.handle, 32);
    EXPECT_EQ(plain.first(), 17);
    EXPECT_EQ(plain.second(), 100);

    // Bound already: nothing is loaded again.
    HINSTANCE handle = plain.handle;
    EXPECT_TRUE(BindLibrary(&plain.library));
    EXPECT_EQ(plain.handle, handle);
    EXPECT_TRUE(journal.MessageTexts().empty());

    // One unbind gives the one load back.
    UnbindLibrary(&plain.library);
    EXPECT_FALSE(win16::kernel::LibraryFile(handle).has_value());
    EXPECT_EQ(plain.bound, 0);
    EXPECT_EQ(plain.handle, 0);
    EXPECT_EQ(plain.first, nullptr);
    EXPECT_EQ(plain.second, nullptr);
    UnbindLibrary(&plain.library); // unbound: nothing to free
}

TEST_F(BindLibraryTest, AFailureShowsOneMessageLeavesNothingBoundAndIsTriedAgain) {
    struct Case {
        LPCSTR file, firstName, secondName, message;
    } cases[] = {
        {"NOSUCH.DLL", "PlainAnswer", "PlainVersion", "Unable to load NOSUCH.DLL"},
        {"EXPPLAIN.DLL", "PlainAnswer", "NoSuchEntry", "Unable to load EXPPLAIN.DLL"},
        {"EXPPLAIN.DLL", "NoSuchEntry", "PlainVersion", "Unable to load EXPPLAIN.DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.firstName + " " + c.secondName);
        // A load of our own shows whether the binder gave its load back.
        HINSTANCE ours = LoadLibrary(c.file);
        JournalRecorder journal;
        Binding binding(c.file, c.firstName, c.secondName);
        EXPECT_FALSE(BindLibrary(&binding.library));
        EXPECT_FALSE(BindLibrary(&binding.library));
        EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(binding.bound, 0);
        EXPECT_EQ(binding.handle, 0);
        EXPECT_EQ(binding.first, nullptr);
        EXPECT_EQ(binding.second, nullptr);
        if (ours > 32) {
            FreeLibrary(ours);
            EXPECT_FALSE(win16::kernel::LibraryFile(ours).has_value());
        }
    }
}

} // namespace
