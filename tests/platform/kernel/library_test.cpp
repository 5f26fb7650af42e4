// LoadLibrary, GetProcAddress and FreeLibrary over the test libraries: where a library is found,
// how its failures are told apart, reference counts, and names found through an export table.
#include <gtest/gtest.h>

#include <windows.h>

#include "dos/dos_namespace.h"
#include "kernel/kernel_internal.h"
#include "platform/kernel/scoped_environment.h"
#include "support/test_support.h"

#include <elf.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using kernel_tests::ScopedDrives;
using kernel_tests::ScopedVariable;
using testing_support::TempDir;

namespace {

// Runs the loader against prebuilt libraries inside a temporary drive C: that is built afresh for
// each test. The fixture sets the environment variables, maps the drive and registers a program
// path before the test body runs, because the lookups depend on all three. The tests then load by
// name, compare the handle with 32 (higher is a library, lower an error code), and run what
// GetProcAddress finds through Call to compare known answers. Loaded modules belong to the whole
// process, so each test frees its references and leaves none to the next one.
const std::filesystem::path kTestLibraries = POSTLET_TESTLIBS;

// The program lives in C:\PROG, the Windows directory is C:\WINDOWS, and POSTLET_PATH names the
// folder the test libraries are built into.
class Libraries : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so dir_ exists before windir_ uses its path.
    // The search path holds a missing folder and an empty entry ahead of the real one, so any
    // library found there shows that the search steps over both.
    Libraries()
        : windir_("POSTLET_WINDIR", (dir_.path() / "WINDOWS").string()),
          path_("POSTLET_PATH", "/no/such/folder::" + kTestLibraries.string()) {}

    // POSTLET.EXE itself is not created: only its path is registered, which is enough to make PROG
    // the program's folder.
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "PROG");
        std::filesystem::create_directories(dir_.path() / "WINDOWS" / "SYSTEM");
        drives_.emplace("C=" + dir_.path().string(), dir_.path());
        // Read before InitModules replaces it; the setting outlives the fixture, and TearDown puts
        // this value back.
        oldProgram_ = win16::kernel::ProgramFile();
        win16::kernel::InitModules(dir_.path() / "PROG" / "POSTLET.EXE");
    }
    void TearDown() override { win16::kernel::InitModules(oldProgram_); }

    // The target is relative to the root of drive C: and its folder must exist already. copy_file
    // throws if the target file is there, so a name can be used once per test.
    void CopyLibrary(const char* built, const std::string& to) const {
        std::filesystem::copy_file(kTestLibraries / built, dir_.path() / to);
    }

    // Takes the buffer as a C string and ignores the returned length, so a path longer than 255
    // characters would be compared in its cut form.
    static std::string FileOf(HINSTANCE library) {
        char buffer[256];
        GetModuleFileName(library, buffer, sizeof buffer);
        return buffer;
    }

    // Folds "not found" into -1 so that a table can hold both outcomes as one number. This works
    // as long as no tested function answers -1 itself.
    static intptr_t Call(FARPROC proc) { return proc == nullptr ? -1 : proc(); }

    TempDir dir_;
    std::optional<ScopedDrives> drives_; // goes last, so the environment it rebuilds is the old one
    ScopedVariable windir_;
    ScopedVariable path_;
    std::filesystem::path oldProgram_;
};

TEST_F(Libraries, ABareNameIsFoundOnTheSearchPathWithoutRegardToCase) {
    // PROG and the Windows folders are empty here, so only the last entry of POSTLET_PATH can
    // supply the file.
    HINSTANCE library = LoadLibrary("exptable.dll");
    ASSERT_GT(library, 32);
    EXPECT_EQ(FileOf(library), win16::dos::HostToDos(kTestLibraries / "EXPTABLE.DLL"));
    FreeLibrary(library);
}

TEST_F(Libraries, TheProgramsFolderComesFirstThenTheWindowsAndSystemDirectories) {
    // This name also exists among the built libraries on the search path, so finding the copy
    // shows that the program's folder wins.
    CopyLibrary("EXPPLAIN.DLL", "PROG/ExpPlain.Dll");
    CopyLibrary("EXPPLAIN.DLL", "WINDOWS/WINLIB.DLL");
    CopyLibrary("EXPTABLE.DLL", "WINDOWS/SYSTEM/SYSLIB.DLL");
    // The last row has no drive letter and still resolves on C:. The expected names carry the case
    // stored on disk, not the case the caller typed.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"EXPPLAIN.DLL", "C:\\PROG\\ExpPlain.Dll"},
        {"WinLib.dll", "C:\\WINDOWS\\WINLIB.DLL"},
        {"SYSLIB.DLL", "C:\\WINDOWS\\SYSTEM\\SYSLIB.DLL"},
        {"C:\\WINDOWS\\WINLIB.DLL", "C:\\WINDOWS\\WINLIB.DLL"},
        {"\\prog\\expplain.dll", "C:\\PROG\\ExpPlain.Dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HINSTANCE library = LoadLibrary(c.name);
        ASSERT_GT(library, 32);
        EXPECT_EQ(FileOf(library), c.file);
        // Several rows name the same file, so the reference is dropped here to make the next row
        // load it anew.
        FreeLibrary(library);
    }
}

TEST_F(Libraries, FailuresAreToldApart) {
    dir_.Write("PROG/X.DLL", "MZ this is no library at all");
    // The literal is split because E is a hex digit: written in one piece, the escape would run on
    // into it. The file has the right first four bytes and no header after them.
    dir_.Write("PROG/SHORT.DLL", "\x7f"
                                 "ELF");
    // A folder bearing a library's name must count as no file at all, hence 2 in the table and not
    // 11.
    std::filesystem::create_directories(dir_.path() / "PROG" / "FOLDER.DLL");
    // A shared object built for another machine is no library here either.
    std::ifstream in(kTestLibraries / "EXPPLAIN.DLL", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string foreign = bytes.str();
    // Makes sure the byte changed below lies inside the file.
    ASSERT_GT(foreign.size(), sizeof(Elf64_Ehdr));
    // XOR with a nonzero value always gives a different byte. For x86-64, for example, 0x3E
    // becomes 0x41, while the rest of the file stays a proper library.
    foreign[offsetof(Elf64_Ehdr, e_machine)] ^= 0x7F;
    dir_.Write("PROG/FOREIGN.DLL", foreign);

    // 2 means no file was found, 11 a file that is no usable library, and MISSDEP.DLL has an
    // answer of its own. X.DLL exists in PROG, yet C:\NOSUCH\X.DLL gives 2: a name with a folder
    // is not searched for elsewhere.
    const struct {
        const char* name;
        HINSTANCE result;
    } cases[] = {
        {"NOSUCH.DLL", 2},
        {"C:\\NOSUCH\\X.DLL", 2},
        {"C:\\PROG\\NOSUCH.DLL", 2},
        {"FOLDER.DLL", 2},
        {"", 2},
        {"X.DLL", 11},
        {"C:\\PROG\\X.DLL", 11},
        {"SHORT.DLL", 11},
        {"FOREIGN.DLL", 11},
        {"MISSDEP.DLL", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadLibrary(c.name), c.result);
    }
    EXPECT_EQ(LoadLibrary(nullptr), 2);
}

TEST_F(Libraries, LoadingAgainCountsReferences) {
    HINSTANCE first = LoadLibrary("EXPPLAIN.DLL");
    ASSERT_GT(first, 32);
    HINSTANCE second = LoadLibrary("expplain.dll");
    // The third reference, taken through a full path; all three spellings must lead to one handle.
    HINSTANCE byPath =
        LoadLibrary((win16::dos::HostToDos(kTestLibraries / "EXPPLAIN.DLL")).c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(byPath, first);
    HINSTANCE other = LoadLibrary("EXPTABLE.DLL");
    EXPECT_NE(other, first);

    // A loaded library is found by its module or file name, in any case, without a reference.
    for (const char* name : {"EXPPLAIN", "expplain.dll", "ExpPlain.DLL"})
        EXPECT_EQ(GetModuleHandle(name), first) << name;
    EXPECT_EQ(GetModuleHandle("EXPTABLE"), other);
    // Near misses: a name one letter short, the right name with another extension, and nothing.
    for (const char* name : {"EXPPLAI", "EXPPLAIN.EXE", ""})
        EXPECT_EQ(GetModuleHandle(name), 0) << name;
    EXPECT_EQ(GetModuleHandle(nullptr), 0);

    // Three loads were counted and the handle lookups added none, so two frees leave one and the
    // third unloads.
    FreeLibrary(first);
    FreeLibrary(first);
    EXPECT_EQ(Call(GetProcAddress(first, "PlainAnswer")), 17) << "one reference is left";
    FreeLibrary(first);
    EXPECT_EQ(GetProcAddress(first, "PlainAnswer"), nullptr) << "unloaded";
    EXPECT_EQ(GetModuleHandle("EXPPLAIN"), 0);
    EXPECT_EQ(GetModuleFileName(first, nullptr, 0), 0);
    char buffer[8] = "x";
    EXPECT_EQ(GetModuleFileName(first, buffer, sizeof buffer), 0);
    FreeLibrary(first); // an unloaded handle is ignored
    FreeLibrary(0x1234);

    EXPECT_EQ(Call(GetProcAddress(other, "GETANSWER")), 42) << "the other library stays";
    FreeLibrary(other);
}

TEST_F(Libraries, ExportTablesAreSearchedWithoutRegardToCaseAndByOrdinal) {
    HINSTANCE library = LoadLibrary("EXPTABLE.DLL");
    ASSERT_GT(library, 32);
    // The name field holds either a string or an ordinal. Ordinals 1 and 5 reach the same answers
    // as two of the names, and 2 is unused. GETANSWE and GETANSWERS would match if only a prefix
    // were compared. TableLibraryVersion needs its exact case, unlike the names above it.
    const struct {
        LPCSTR name;
        intptr_t result; // -1: not found
    } cases[] = {
        {"GETANSWER", 42},
        {"getAnswer", 42},
        {"GetServerCount", 7},
        {"GETSERVERCOUNT", 7},
        {MAKEINTRESOURCE(1), 42},
        {MAKEINTRESOURCE(5), 7},
        {MAKEINTRESOURCE(2), -1},
        {"TableLibraryVersion", 310},
        {"TABLELIBRARYVERSION", -1},
        {"GETANSWE", -1},
        {"GETANSWERS", -1},
        {"", -1},
        {"GETWINDOWSMAJOR", 3},
        // The layer is a library it depends on, and exports nothing through it.
        {"_Z10GetVersionv", -1},
        {"malloc", -1},
    };
    for (const auto& c : cases) {
        // MAKEINTRESOURCE puts a number below 0x10000 in the pointer. Building a string from it
        // would read memory at an address such as 1, so ordinals are printed as numbers.
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(c.name) < 0x10000
                         ? "ordinal " + std::to_string(reinterpret_cast<uintptr_t>(c.name))
                         : std::string(c.name));
        EXPECT_EQ(Call(GetProcAddress(library, c.name)), c.result);
    }
    // Null is the same pointer value as ordinal 0, and it finds nothing.
    EXPECT_EQ(GetProcAddress(library, nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(0x1234, "GETANSWER"), nullptr);
    FreeLibrary(library);
}

TEST_F(Libraries, WithoutATableOnlyExactSymbolsAreFound) {
    HINSTANCE library = LoadLibrary("EXPPLAIN.DLL");
    ASSERT_GT(library, 32);
    EXPECT_EQ(Call(GetProcAddress(library, "PlainAnswer")), 17);
    EXPECT_EQ(Call(GetProcAddress(library, "PlainVersion")), 100);
    // The same spelling change that EXPTABLE.DLL accepts for GETANSWER fails here, and so does an
    // ordinal, as both need a table.
    EXPECT_EQ(GetProcAddress(library, "PLAINANSWER"), nullptr);
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(GetProcAddress(library, "GETANSWER"), nullptr);
    FreeLibrary(library);
}

} // namespace
