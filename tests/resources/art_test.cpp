// The program's own resources as the program loads them: the two 96 x 96 pictures with the white
// areas that its flood fills recolour, the two icons, and the PollWait dialog template.
#include <gtest/gtest.h>

#include <windows.h>

#include <win16/resource.h>

#include "gdi/surface.h"
#include "user/icon_internal.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// Each test registers ProgramResources under one fixed module handle and then loads by name
// through the Win16 calls. The picture test walks the pixels with a flood fill of its own, the
// icon test recovers the mask by drawing on two backgrounds, and the dialog test reads the
// template's fields straight from the resource data.
constexpr HINSTANCE kProgram = 0x0107;
constexpr uint32_t kWhite = 0xFFFFFF;

class ProgramArt : public ::testing::Test {
  protected:
    void SetUp() override { RegisterResources(kProgram, ProgramResources); }

    static std::shared_ptr<win16::gdi::Surface> Picture(LPCSTR name) {
        HBITMAP bitmap = LoadBitmap(kProgram, name);
        if (bitmap == 0) return nullptr;
        // The surface is copied before DeleteObject, so the result outlives the bitmap handle. A
        // failed load has already returned null, which the callers assert on.
        auto surface = std::make_shared<win16::gdi::Surface>(*win16::gdi::SurfaceOfBitmap(bitmap));
        DeleteObject(bitmap);
        return surface;
    }
};

// The white pixels 4-connected to `start`, as a flood fill reaches them.
std::set<std::pair<int, int>> WhiteArea(const win16::gdi::Surface& s, int x, int y) {
    std::set<std::pair<int, int>> seen;
    // A start that is not white gives an empty set, so a non-empty result also proves that the
    // start is white.
    if (s.At(x, y) != kWhite) return seen;
    std::vector<std::pair<int, int>> todo{{x, y}};
    seen.insert({x, y});
    while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = cx + dx, ny = cy + dy;
            // Contains comes before At so that no pixel outside the picture is read. A pixel
            // enters `seen` when it is queued, not when it is popped, so it is queued once at most
            // and the loop ends.
            if (s.Contains(nx, ny) && s.At(nx, ny) == kWhite && seen.insert({nx, ny}).second)
                todo.push_back({nx, ny});
        }
    }
    return seen;
}

TEST_F(ProgramArt, PicturesHaveAWhiteBackgroundAndTheMailPictureAnEnclosedWhiteArea) {
    for (LPCSTR name : {"NOMAIL_BMP", "MAIL_BMP"}) {
        SCOPED_TRACE(name);
        auto picture = Picture(name);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 96);
        ASSERT_EQ(picture->height, 96);
        auto background = WhiteArea(*picture, 0, 0);
        // One fill from the top left corner has to reach the other corners and the middles of the
        // top and left edges, so the drawing may not cut the background apart there.
        for (auto [x, y] : {std::pair{95, 0}, {0, 95}, {95, 95}, {48, 0}, {0, 48}})
            EXPECT_TRUE(background.contains({x, y})) << x << "," << y;
        // Something is drawn: a good part of the picture is not background.
        EXPECT_LT(background.size(), 96u * 96u * 3 / 4);
    }
    auto mail = Picture("MAIL_BMP");
    ASSERT_TRUE(mail);
    // The point (32, 77) is white but not joined to the corner, so recolouring the background
    // leaves this area as it was. The separation is checked from both starts.
    auto enclosed = WhiteArea(*mail, 32, 77);
    ASSERT_FALSE(enclosed.empty());
    EXPECT_FALSE(enclosed.contains({0, 0}));
    EXPECT_FALSE(WhiteArea(*mail, 0, 0).contains({32, 77}));
}

TEST_F(ProgramArt, IconsLoadByTheirNamesWithMasks) {
    for (LPCSTR name : {"NOMAIL_ICON", "MAIL_ICON"}) {
        SCOPED_TRACE(name);
        HICON icon = LoadIcon(kProgram, name);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(win16::user::IconName(icon), name);
        // A transparent pixel keeps the background, so it is black on black and white on white. An
        // opaque pixel has the same colour on both surfaces and fails one of the two tests.
        win16::gdi::Surface onBlack(32, 32, 0x000000), onWhite(32, 32, kWhite);
        win16::user::DrawIconOn(onBlack, 0, 0, icon);
        win16::user::DrawIconOn(onWhite, 0, 0, icon);
        int transparent = 0;
        for (size_t i = 0; i < onBlack.pixels.size(); ++i)
            transparent += onBlack.pixels[i] == 0 && onWhite.pixels[i] == kWhite;
        EXPECT_GT(transparent, 100);
        // Of 1024 pixels at most 823 may be transparent, which leaves at least 201 drawn ones.
        EXPECT_LT(transparent, 32 * 32 - 200);
        DestroyIcon(icon);
    }
}

TEST_F(ProgramArt, ThePollWaitTemplateIsFoundByItsName) {
    const Win16Resource* found = FindModuleResource(kProgram, "PollWait", RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const auto* dialog = static_cast<const DLGTEMPLATE16*>(found->data);
    // Only these four style bits are compared; others may be set as well. DS_SETFONT is what makes
    // the point size and face name below part of a template.
    EXPECT_EQ(dialog->style & (WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT),
              WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
    EXPECT_STREQ(dialog->caption, "Postlet");
    EXPECT_EQ(dialog->pointSize, 10);
    EXPECT_STREQ(dialog->faceName, "Helv");
    EXPECT_EQ(dialog->cx, 125);
    EXPECT_EQ(dialog->cy, 22);
    ASSERT_EQ(dialog->itemCount, 1);
    const DLGITEMTEMPLATE16& text = dialog->items[0];
    EXPECT_STREQ(text.className, "STATIC");
    EXPECT_EQ(text.id, 101);
    EXPECT_EQ(text.style & SS_CENTER, SS_CENTER);
    EXPECT_STREQ(text.text, "Waiting to complete mail poll...");
    // The text control ends exactly at the dialog's right edge, as the dialog is 125 units wide.
    EXPECT_EQ(text.x + text.cx, 125);
}

} // namespace
