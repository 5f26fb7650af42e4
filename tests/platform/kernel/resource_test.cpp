// The resource registry: a module's table found by type and name, names compared without regard
// to case, integer ids and their "#123" spelling, and modules kept apart.
#include <gtest/gtest.h>

#include <windows.h>

#include <win16/resource.h>

namespace {

constexpr HINSTANCE kFirst = 0x0C01;
constexpr HINSTANCE kSecond = 0x0C03;

const char kData[] = "data";

const Win16Resource kFirstTable[] = {
    {RT_BITMAP, "MAIL_BMP", kData, 1},    {RT_ICON, "MAIL_ICON", kData, 2},
    {RT_DIALOG, "POLLWAIT", kData, 3},    {RT_ICON, MAKEINTRESOURCE(7), kData, 4},
    {RT_BITMAP, "\xC4RGER", kData, 5}, // a Latin-1 capital, found by its small letter too
    {RT_BITMAP, "AFTER_END", nullptr, 0}, {RT_BITMAP, "HIDDEN", kData, 6},
};

const Win16Resource kSecondTable[] = {
    {RT_BITMAP, "MAIL_BMP", kData, 10},
    {0, nullptr, nullptr, 0},
};

class Resources : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterResources(kFirst, kFirstTable);
        RegisterResources(kSecond, kSecondTable);
    }
    void TearDown() override {
        RegisterResources(kFirst, nullptr);
        RegisterResources(kSecond, nullptr);
    }
    static size_t SizeOf(HINSTANCE module, LPCSTR name, WORD type) {
        const Win16Resource* found = FindModuleResource(module, name, type);
        return found != nullptr ? found->size : 0;
    }
};

TEST_F(Resources, FindsByTypeAndNameWithoutRegardToCase) {
    const struct {
        HINSTANCE module;
        LPCSTR name;
        WORD type;
        size_t size; // 0: not found
    } cases[] = {
        {kFirst, "MAIL_BMP", RT_BITMAP, 1},
        {kFirst, "mail_bmp", RT_BITMAP, 1},
        {kFirst, "PollWait", RT_DIALOG, 3},
        {kFirst, "MAIL_BMP", RT_ICON, 0}, // the same name of another type
        {kFirst, "MAIL_ICON", RT_ICON, 2},
        {kFirst, MAKEINTRESOURCE(7), RT_ICON, 4},
        {kFirst, "#7", RT_ICON, 4},
        {kFirst, "#07", RT_ICON, 4},
        {kFirst, "#8", RT_ICON, 0},
        {kFirst, "7", RT_ICON, 0}, // a text without "#" is a name
        {kFirst, "\xE4rger", RT_BITMAP, 5},
        {kFirst, "HIDDEN", RT_BITMAP, 0}, // after the end of the table
        {kFirst, "AFTER_END", RT_BITMAP, 0},
        {kSecond, "MAIL_BMP", RT_BITMAP, 10},
        {kSecond, "MAIL_ICON", RT_ICON, 0},
        {0x0C05, "MAIL_BMP", RT_BITMAP, 0}, // a module without resources
        {kFirst, nullptr, RT_BITMAP, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            reinterpret_cast<uintptr_t>(c.name) <= 0xFFFF
                ? std::string("#").append(std::to_string(reinterpret_cast<uintptr_t>(c.name)))
                : std::string(c.name));
        EXPECT_EQ(SizeOf(c.module, c.name, c.type), c.size);
    }
}

TEST_F(Resources, ASecondTableReplacesTheFirst) {
    RegisterResources(kFirst, kSecondTable);
    EXPECT_EQ(SizeOf(kFirst, "MAIL_BMP", RT_BITMAP), 10u);
    EXPECT_EQ(SizeOf(kFirst, "MAIL_ICON", RT_ICON), 0u);
}

} // namespace
