// ExtractIcon over real files in the DOS namespace: an icon file found by a relative name, a
// missing file, a file that is no icon file, an icon file without the icon asked for.
#include <gtest/gtest.h>

#include <windows.h>

#include "gdi/surface.h"
#include "platform/dos/dos_fixture.h"
#include "platform/user/dib_files.h"
#include "user/icon_internal.h"

namespace {

class ExtractIconTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        MapC();
    }
    static constexpr HINSTANCE kInstance = 0x0107;
};

TEST_F(ExtractIconTest, ReadsTheIconOfAFileFoundByARelativeName) {
    Write("ICONS/newmail.ico",
          dib_files::IconFile({dib_files::FramedIcon(32, 0xFF0000, 0x00FF00)}));
    HICON icon = ExtractIcon(kInstance, "ICONS\\NEWMAIL.ICO", 0);
    ASSERT_GT(icon, 1);
    EXPECT_EQ(win16::user::IconName(icon), "ICONS\\NEWMAIL.ICO");
    win16::gdi::Surface surface(32, 32, 0x000080);
    ASSERT_TRUE(win16::user::DrawIconOn(surface, 0, 0, icon));
    EXPECT_EQ(surface.At(0, 0), 0x000080u);
    EXPECT_EQ(surface.At(0, 1), 0xFF0000u);
    EXPECT_EQ(surface.At(9, 9), 0x00FF00u);
    EXPECT_TRUE(DestroyIcon(icon));

    // Each call makes an icon of its own.
    HICON again = ExtractIcon(kInstance, "C:\\ICONS\\newmail.ico", 0);
    HICON third = ExtractIcon(kInstance, "C:\\ICONS\\newmail.ico", 0);
    EXPECT_GT(again, 1);
    EXPECT_NE(again, third);
    DestroyIcon(again);
    DestroyIcon(third);

    EXPECT_EQ(ExtractIcon(kInstance, "ICONS\\NEWMAIL.ICO", 1), 0);      // one icon only
    EXPECT_EQ(ExtractIcon(kInstance, "ICONS\\NEWMAIL.ICO", 0xFFFF), 1); // the count
}

TEST_F(ExtractIconTest, AnswersNullForMissingFilesAndOneForFilesThatAreNoIcons) {
    Write("README.TXT", "not an icon at all");
    Write("EMPTY.ICO", "");
    Write("PROGRAM.EXE", "MZ\x90\0\3\0\0\0");
    std::string cut = dib_files::IconFile({dib_files::FramedIcon(32, 0xFF0000, 0x00FF00)});
    Write("CUT.ICO", cut.substr(0, cut.size() / 2));
    Write("CURSOR.CUR", dib_files::IconFile({dib_files::FramedIcon(32, 0, 0xFFFFFF)}, 2));
    MakeFolder("FOLDER.ICO");

    const struct {
        const char* file;
        HICON answer;
    } cases[] = {
        {"NEWMAIL.ICO", 0}, {"NOPE\\NEWMAIL.ICO", 0}, {"FOLDER.ICO", 0},  {"CUT.ICO", 0},
        {"README.TXT", 1},  {"EMPTY.ICO", 1},         {"PROGRAM.EXE", 1}, {"CURSOR.CUR", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractIcon(kInstance, c.file, 0), c.answer) << c.file;
    EXPECT_EQ(ExtractIcon(kInstance, nullptr, 0), 0);
}

} // namespace
