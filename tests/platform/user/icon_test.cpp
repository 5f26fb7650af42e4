// Bitmaps and icons: the BMP and ICO readers over files written here (every depth, both row
// orders) and over truncated and garbage data; LoadBitmap, LoadIcon, LoadCursor and DestroyIcon
// over a module's resources and the system's own; DrawIcon and DrawIconOn with their masks.
#include <gtest/gtest.h>

#include <windows.h>

#include <win16/resource.h>

#include "gdi/surface.h"
#include "platform/gdi/canvas.h"
#include "platform/user/dib_files.h"
#include "user/dib.h"
#include "user/icon_internal.h"

#include <random>
#include <span>
#include <string>

using dib_files::Picture;

namespace {

// Views the string's bytes without copying them, so the string must outlive the span. A temporary
// built inside the same call lives until that call is done.
std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

// A 5 x 3 picture in up to four colours, each pixel different from its neighbours in a row, so
// that a swapped row or column shows.
Picture TestPicture(bool twoColours) {
    const uint32_t a = 0x000000, b = 0xFFFFFF;
    // For a 1-bit file the third and fourth colours fold into the first two, as Body throws on
    // more than two. The first row then reads a b a b a.
    const uint32_t c = twoColours ? a : 0xC01020, d = twoColours ? b : 0x2080F0;
    // The width of 5 fills no whole number of 4-byte units at these depths up to 24 bits, so the
    // row padding is tested too.
    return {5, 3, {a, b, c, d, a, /**/ b, c, d, a, b, /**/ d, a, b, c, d}};
}

// The sizes are asserted first, since a mismatch would make the loops read outside one of the two.
// The assertion leaves just this helper, not the test that called it.
void ExpectSame(const win16::gdi::Surface& surface, const Picture& picture) {
    ASSERT_EQ(surface.width, picture.width);
    ASSERT_EQ(surface.height, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            EXPECT_EQ(surface.At(x, y), picture.At(x, y)) << x << "," << y;
}

TEST(BmpReader, ReadsEveryDepthInBothRowOrders) {
    struct Case {
        int bits;
        bool topDown;
        bool core;
    };
    // The core header is tried bottom-up alone, because its 16-bit height has no sign to mark
    // top-down rows.
    const Case cases[] = {{1, false, false},  {4, false, false},  {8, false, false},
                          {24, false, false}, {32, false, false}, {1, true, false},
                          {4, true, false},   {24, true, false},  {32, true, false},
                          {8, false, true},   {24, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " top-down" : " bottom-up") +
                     (c.core ? " core" : ""));
        Picture picture = TestPicture(c.bits == 1);
        std::string file = dib_files::BmpFile(picture, c.bits, c.topDown, c.core);
        auto surface = win16::user::ReadBmpFile(Bytes(file));
        // Must stop the test here, as the next line dereferences the result.
        ASSERT_TRUE(surface.has_value());
        ExpectSame(*surface, picture);
    }
}

TEST(BmpReader, RefusesTruncatedGarbageAndUnsupportedFiles) {
    // A 5 x 3 picture at 24 bits: 54 bytes of headers and three rows of 16, 102 bytes in all.
    std::string good = dib_files::BmpFile(TestPicture(false), 24);
    ASSERT_TRUE(win16::user::ReadBmpFile(Bytes(good)));
    // Every shorter prefix lacks some of the bits.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(win16::user::ReadBmpFile(Bytes(good.substr(0, n)))) << n;

    // Overwrites bytes in a fresh copy without changing its length, so each case differs from a
    // readable file in one field.
    auto patched = [&](size_t at, std::string bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return win16::user::ReadBmpFile(Bytes(file)).has_value();
    };
    // Offsets written as 14 + n point into the info header: 4 is the width, 14 the bit count, 16
    // the compression. The strings that hold zero bytes are given their length, or they would end
    // at the first zero.
    EXPECT_FALSE(patched(0, "XM"));                                    // no BM signature
    EXPECT_FALSE(patched(10, std::string("\xF0\xFF\x00\x00", 4)));     // bits past the end
    EXPECT_FALSE(patched(14 + 16, std::string("\x01", 1)));            // RLE-compressed
    EXPECT_FALSE(patched(14 + 14, std::string("\x10", 1)));            // 16 bits a pixel
    EXPECT_FALSE(patched(14 + 4, std::string("\0\0\0\0", 4)));         // width 0
    EXPECT_FALSE(patched(14 + 4, std::string("\xFF\xFF\xFF\x7F", 4))); // absurd width
    EXPECT_FALSE(patched(14, std::string("\x20\0\0\0", 4)));           // unknown header size

    // A colour table that claims more entries than the file holds.
    std::string indexed = dib_files::BmpFile(TestPicture(false), 8);
    // Sets the number of colours used to 255, a table of 1020 bytes, while the file has just 40
    // bytes after its headers: four colours and three rows of 8.
    indexed.replace(14 + 32, 4, std::string("\xFF\0\0\0", 4));
    EXPECT_FALSE(win16::user::ReadBmpFile(Bytes(indexed)));

    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // The BM signature is kept so that the noise gets past the first check and reaches the
        // header parsing.
        std::string noise = "BM" + std::string(static_cast<size_t>(random() % 200), '\0');
        for (size_t j = 2; j < noise.size(); ++j) noise[j] = static_cast<char>(random());
        auto surface = win16::user::ReadBmpFile(Bytes(noise));
        if (surface) {
            // Noise may happen to form a readable file, but a short file cannot hold a huge
            // picture. The limit of 6400 pixels is what that allows here.
            EXPECT_LE(static_cast<size_t>(surface->width) * surface->height, 200u * 32);
        }
    }
}

TEST(IcoReader, ReadsColoursAndMaskAndPicksTheImageThatSuitsTheDisplay) {
    // Each of the others is wrong in one way for a 4-bit display: this one has the depth but is 16
    // pixels wide, while the other two have the size but 1 or 8 bits.
    auto small = dib_files::FramedIcon(16, 0xFF0000, 0x00FF00, 4);
    auto coarse = dib_files::FramedIcon(32, 0x000000, 0xFFFFFF, 1);
    auto sixteen = dib_files::FramedIcon(32, 0x800000, 0x00FFFF, 4);
    auto many = dib_files::FramedIcon(32, 0x123456, 0x654321, 8);
    std::string file = dib_files::IconFile({small, coarse, sixteen, many});

    auto directory = win16::user::ReadIconDirectory(Bytes(file));
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->kind, win16::user::IconFileKind::Icon);
    ASSERT_EQ(directory->entries.size(), 4u);

    // The second argument is the display's depth in bits. The colours prove which image was taken,
    // since each has its own edge and fill.
    auto image = win16::user::ReadBestIconImage(Bytes(file), 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitCount, 4);
    ExpectSame(image->color, sixteen.color);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // FramedIcon makes just the corners transparent, and the mask surface shows
            // transparent as white and opaque as black.
            bool corner = (x == 0 || x == 31) && (y == 0 || y == 31);
            EXPECT_EQ(image->mask.At(x, y), corner ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    // The same file on an 8-bit display gives the deeper image, known by its fill.
    auto rich = win16::user::ReadBestIconImage(Bytes(file), 8);
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->bitCount, 8);
    EXPECT_EQ(rich->color.At(5, 5), 0x654321u);

    // A 32-bit image that uses its alpha bytes is transparent where they are low.
    auto clear = dib_files::FramedIcon(32, 0xFF00FF, 0x00FF00, 32);
    // The image's own mask is clear at (5, 5), so the transparency found there can come from the
    // alpha byte alone. Its green is expected to become black as well.
    clear.alpha = 0x40;
    auto alpha = win16::user::ReadBestIconImage(Bytes(dib_files::IconFile({clear})), 8);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->mask.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(alpha->color.At(5, 5), 0u);
}

// A directory of 65535 entries, all but one pointing at the same large image: the images are
// compared by their headers and only the chosen one is decoded, where decoding each would take
// hours.
TEST(IcoReader, ChoosesAmongThousandsOfEntriesWithoutDecodingEach) {
    // The one fitting image. Its entry comes last, so the reader has to go through the whole
    // directory to find it.
    auto small = dib_files::FramedIcon(32, 0x800000, 0x00FFFF, 4);
    dib_files::IconPicture large;
    large.bits = 1;
    // At 1 bit a pixel a row takes 128 bytes, so the colour rows and the mask come to 131072 bytes
    // each.
    large.color = {1024, 1024, std::vector<uint32_t>(1024 * 1024, 0xFFFFFF)};
    large.transparent.assign(1024 * 1024, false);
    std::string smallData = dib_files::IconImageData(small);
    std::string largeData = dib_files::IconImageData(large);
    const uint32_t count = 65535;
    std::string file;
    dib_files::Put16(file, 0);
    dib_files::Put16(file, 1);
    dib_files::Put16(file, count);
    // The small image comes right after the directory, at 6 + 16 * 65535 = 1048566, and the large
    // one after it. The data must be appended in that order below.
    size_t smallAt = 6 + 16 * size_t{count}, largeAt = smallAt + smallData.size();
    for (uint32_t i = 0; i < count; ++i) {
        bool last = i == count - 1;
        // Width, height, colour count and the reserved byte all stay 0, so the entries do not tell
        // the two sizes apart.
        file += std::string(4, '\0');
        dib_files::Put16(file, 1);
        dib_files::Put16(file, last ? 4 : 1);
        dib_files::Put32(file, static_cast<uint32_t>(last ? smallData.size() : largeData.size()));
        // Many entries may share one offset, which keeps the file small although 65534 of them
        // name the large image.
        dib_files::Put32(file, static_cast<uint32_t>(last ? smallAt : largeAt));
    }
    file += smallData + largeData;
    auto image = win16::user::ReadBestIconImage(Bytes(file), 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->color.width, 32);
    ExpectSame(image->color, small.color);
}

TEST(IcoReader, ReadsCursorHotspots) {
    auto arrow = dib_files::FramedIcon(32, 0x000000, 0xFFFFFF, 4);
    // Type 2 makes it a cursor file, whose entry holds the hotspot where an icon has planes and
    // bit count. The two values differ, so swapped coordinates would show.
    std::string file = dib_files::IconFile({arrow}, 2, {{3, 9}});
    auto image = win16::user::ReadBestIconImage(Bytes(file), 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->hotspot.x, 3);
    EXPECT_EQ(image->hotspot.y, 9);
}

TEST(IcoReader, RefusesTruncatedGarbageAndPngImages) {
    std::string good = dib_files::IconFile({dib_files::FramedIcon(32, 0xFF0000, 0x0000FF)});
    ASSERT_TRUE(win16::user::ReadBestIconImage(Bytes(good), 4));
    // The mask rows end the file, so even a cut of one byte leaves the image incomplete and must
    // be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string cut = good.substr(0, n);
        EXPECT_FALSE(win16::user::ReadBestIconImage(Bytes(cut), 4)) << n;
        // The directory alone still says "icon file" once its six bytes are there.
        EXPECT_EQ(win16::user::ReadIconDirectory(Bytes(cut)).has_value(), n >= 6) << n;
    }

    std::string png = good;
    // Offset 22 is 6 + 16, where the single image starts. The PNG signature replaces the start of
    // its header, and the directory stays valid.
    png.replace(22, 8, std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(win16::user::ReadBestIconImage(Bytes(png), 4));

    std::string empty = good.substr(0, 6);
    // Sets the low byte of the image count from 1 to 0. A directory with no entries is still an
    // icon directory, so the reader answers one that is empty rather than nothing.
    empty[4] = 0;
    auto none = win16::user::ReadIconDirectory(Bytes(empty));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->entries.empty());

    // The first word of the file has to be 0, and the type in the next one 1 or 2; here the first
    // is "BM" and below the type is 3.
    EXPECT_FALSE(win16::user::ReadIconDirectory(Bytes(std::string("BM\0\0\1\0", 6))));
    EXPECT_FALSE(win16::user::ReadIconDirectory(Bytes(std::string("\0\0\3\0\1\0", 6))));

    std::mt19937 random(11);
    for (int i = 0; i < 300; ++i) {
        // Starts from a readable file and spares its first six bytes, so the damage falls on the
        // entry and the image and not on the directory header.
        std::string noise = good;
        for (int k = 0; k < 8; ++k)
            noise[6 + random() % (noise.size() - 6)] = static_cast<char>(random());
        // The result is not checked, because a changed pixel leaves a readable icon while a
        // changed header may not.
        win16::user::ReadBestIconImage(Bytes(noise), 4); // must neither crash nor read outside
    }
}

// ---- Icon objects over a module's resources ------------------------------------------------

constexpr HINSTANCE kModule = 0x0A11;

// Registers a small resource table under kModule for each test. The entries point into the strings
// of the fixture, which therefore must stay unchanged as long as the table is registered.
class IconResources : public ::testing::Test {
  protected:
    void SetUp() override {
        icon_ = dib_files::IconFile({dib_files::FramedIcon(32, 0xFF0000, 0x0000FF)});
        cursor_ = dib_files::IconFile({dib_files::FramedIcon(32, 0x000000, 0xFFFFFF)}, 2, {{4, 5}});
        bitmap_ = dib_files::BmpFile(TestPicture(false), 24);
        table_[0] = {RT_ICON, "TEST_ICON", icon_.data(), icon_.size()};
        table_[1] = {RT_BITMAP, "TEST_BMP", bitmap_.data(), bitmap_.size()};
        table_[2] = {RT_CURSOR, "TEST_CURSOR", cursor_.data(), cursor_.size()};
        // An entry that is found by name and type but cannot be decoded, to set apart from a
        // missing name.
        table_[3] = {RT_ICON, "BROKEN", "garbage", 7};
        // The table is passed without a length, and this zero entry ends it.
        table_[4] = {0, nullptr, nullptr, 0};
        RegisterResources(kModule, table_);
    }
    // Withdraws the table before the fixture's members, and with them the bytes it points to, are
    // destroyed.
    void TearDown() override { RegisterResources(kModule, nullptr); }

    std::string icon_, cursor_, bitmap_;
    Win16Resource table_[5];
};

TEST_F(IconResources, LoadIconKeepsTheNameAndAnswersTheSameHandleUntilTheLastDestroy) {
    // Asked for in lower case while the resource is named in upper case: names match without
    // regard to case, and the icon keeps the spelling of this first load.
    HICON icon = LoadIcon(kModule, "test_icon");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(win16::user::IconName(icon), "test_icon");
    // Counts as a second load of the same icon, which is why two DestroyIcon calls are needed
    // below.
    EXPECT_EQ(LoadIcon(kModule, "TEST_ICON"), icon);

    EXPECT_EQ(LoadIcon(kModule, "MISSING"), 0);
    EXPECT_EQ(LoadIcon(kModule, "BROKEN"), 0);
    EXPECT_EQ(LoadIcon(kModule, "TEST_BMP"), 0); // a bitmap is no icon
    EXPECT_EQ(LoadIcon(0x0B22, "TEST_ICON"), 0); // another module

    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(win16::user::IconName(icon), "test_icon"); // one load is left
    EXPECT_TRUE(DestroyIcon(icon));
    // After the second destroy the handle is dead: it has no name, and destroying it again fails.
    EXPECT_EQ(win16::user::IconName(icon), "");
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(IconResources, SystemIconsAndCursorsAreSharedAndSurviveDestroyIcon) {
    const std::pair<LPCSTR, const char*> icons[] = {{IDI_APPLICATION, "IDI_APPLICATION"},
                                                    {IDI_HAND, "IDI_HAND"},
                                                    {IDI_QUESTION, "IDI_QUESTION"},
                                                    {IDI_EXCLAMATION, "IDI_EXCLAMATION"},
                                                    {IDI_ASTERISK, "IDI_ASTERISK"}};
    for (const auto& [id, name] : icons) {
        HICON icon = LoadIcon(0, id);
        ASSERT_NE(icon, 0) << name;
        EXPECT_EQ(win16::user::IconName(icon), name);
        EXPECT_EQ(LoadIcon(0, id), icon);
        // DestroyIcon reports success for a system icon, yet the icon stays, as its name and the
        // drawing below show.
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_EQ(win16::user::IconName(icon), name);
        // Each is a drawn picture: opaque in places, transparent in others.
        win16::gdi::Surface black(32, 32, 0x000000), white(32, 32, 0xFFFFFF);
        // Drawn over black and over white, an opaque pixel gives the same colour twice, while a
        // transparent one lets the two backgrounds through and differs.
        win16::user::DrawIconOn(black, 0, 0, icon);
        win16::user::DrawIconOn(white, 0, 0, icon);
        int differing = 0, drawn = 0;
        for (size_t i = 0; i < black.pixels.size(); ++i) {
            differing += black.pixels[i] != white.pixels[i];
            // Over black, a pixel that is not 0 was painted by the icon, so black parts of the
            // picture are not counted.
            drawn += black.pixels[i] != 0;
        }
        EXPECT_GT(differing, 0) << name;
        EXPECT_GT(drawn, 100) << name;
    }
    // A number that is no system icon fails, and so does the name that IconName tells, since
    // system icons are asked for by their id.
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadIcon(0, "IDI_HAND"), 0);
    for (LPCSTR id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT}) EXPECT_NE(LoadCursor(0, id), 0);
    EXPECT_NE(LoadCursor(0, IDC_ARROW), LoadIcon(0, IDI_APPLICATION));
    EXPECT_NE(LoadCursor(kModule, "TEST_CURSOR"), 0);
    // Icons and cursors are looked up by type as well as by name, so an icon's name finds no
    // cursor.
    EXPECT_EQ(LoadCursor(kModule, "TEST_ICON"), 0);
}

// Unlike icons, bitmaps are not shared: two loads give two handles, and each is deleted on its
// own.
TEST_F(IconResources, LoadBitmapMakesANewBitmapOfTheResourceEachTime) {
    HBITMAP first = LoadBitmap(kModule, "Test_Bmp");
    HBITMAP second = LoadBitmap(kModule, "TEST_BMP");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    // The pixels are compared before the bitmap is deleted.
    auto surface = win16::gdi::SurfaceOfBitmap(first);
    ASSERT_TRUE(surface);
    ExpectSame(*surface, TestPicture(false));
    DeleteObject(first);
    DeleteObject(second);
    EXPECT_EQ(LoadBitmap(kModule, "TEST_ICON"), 0);
    EXPECT_EQ(LoadBitmap(kModule, "MISSING"), 0);
    EXPECT_EQ(LoadBitmap(0, "TEST_BMP"), 0);
}

TEST_F(IconResources, DrawIconLeavesTheDestinationWhereTheMaskIsSet) {
    HICON icon = LoadIcon(kModule, "TEST_ICON");
    ASSERT_NE(icon, 0);
    // The 40-pixel canvas leaves a margin on every side: drawn at (4, 6), the icon covers columns
    // 4 to 35 and rows 6 to 37.
    gdi_tests::Canvas canvas(40, 40, RGB(0, 128, 0));
    ASSERT_TRUE(DrawIcon(canvas.dc, 4, 6, icon));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            int ix = x - 4, iy = y - 6;
            bool inside = ix >= 0 && iy >= 0 && ix < 32 && iy < 32;
            bool corner = inside && (ix == 0 || ix == 31) && (iy == 0 || iy == 31);
            bool edge = inside && (ix == 0 || iy == 0 || ix == 31 || iy == 31);
            // Corners are tested before edges, because a corner pixel meets both conditions and
            // has to show the background.
            COLORREF expected = !inside || corner ? RGB(0, 128, 0)
                                : edge            ? RGB(255, 0, 0)
                                                  : RGB(0, 0, 255);
            EXPECT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }

    // The same on a surface, cut at its edges.
    win16::gdi::Surface surface(20, 20, 0x008000);
    // At x = -1 the icon's first column is cut off, so surface pixel (0, 10) is icon pixel (1, 0),
    // on the edge but no longer a transparent corner. Pixel (5, 15) is icon pixel (6, 5), inside
    // the fill.
    ASSERT_TRUE(win16::user::DrawIconOn(surface, -1, 10, icon));
    EXPECT_EQ(surface.At(0, 10), 0xFF0000u); // top edge of the icon
    EXPECT_EQ(surface.At(5, 15), 0x0000FFu); // its centre
    EXPECT_EQ(surface.At(5, 9), 0x008000u);  // above it
    // Both ways of drawing refuse a zero handle by answering false.
    EXPECT_FALSE(win16::user::DrawIconOn(surface, 0, 0, 0));
    EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, 0));
    DestroyIcon(icon);
}

TEST(IconObjects, ImagesOfOtherSizesAreScaledToThirtyTwoPixels) {
    auto image = win16::user::ReadBestIconImage(
        Bytes(dib_files::IconFile({dib_files::FramedIcon(16, 0xFF0000, 0x0000FF)})), 4);
    ASSERT_TRUE(image);
    // Makes an icon from a decoded image directly, with no resource behind it; the name is the one
    // given here.
    HICON icon = win16::user::CreateIconObject(*image, "SMALL.ICO");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(win16::user::IconName(icon), "SMALL.ICO");
    win16::gdi::Surface surface(32, 32, 0x008000);
    // Going from 16 to 32 pixels doubles each one. Pixel (2, 0) comes from (1, 0), the first red
    // one of the top edge, and (16, 16) from (8, 8) in the fill.
    win16::user::DrawIconOn(surface, 0, 0, icon);
    EXPECT_EQ(surface.At(0, 0), 0x008000u); // a transparent corner, now 2 x 2
    EXPECT_EQ(surface.At(1, 1), 0x008000u);
    EXPECT_EQ(surface.At(2, 0), 0xFF0000u);
    EXPECT_EQ(surface.At(16, 16), 0x0000FFu);
    EXPECT_TRUE(DestroyIcon(icon));
}

} // namespace
