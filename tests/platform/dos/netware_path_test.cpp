// NetWare paths in the DOS namespace: "SERVER/SYS:DIR\FILE" and "SYS:DIR\FILE" name files in the
// SYS folder of a server the shell is connected to, for searches, file status and opening.
#include "dos_fixture.h"
#include "netware/shell.h"

#include <dos.h>

#include <set>
#include <string>

namespace {

class NetWarePathTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        MapC();
        Write("fs1/MAIL/1234A/0001.CNM", "From: a\r\n");
        Write("fs1/MAIL/1234A/!0002.CNM", "From: b\r\n");
        Write("hub/MAIL/2B0/0003.CNM", "Subject: hello\r\n");
        std::string error;
        ASSERT_TRUE(win16::netware::LoadShellConfiguration(
            Write("shell.cfg", "default = 1\n[server 1]\nname = FS1\nconnection = 3\nsys = fs1\n"
                               "[server 2]\nname = MAILHUB\nconnection = 7\nsys = hub\n"
                               "[server 3]\nname = OFFLINE\nconnection = 0\nsys = hub\n"),
            &error))
            << error;
    }
    void TearDown() override {
        win16::netware::ClearShell();
        DosTest::TearDown();
    }
    std::set<std::string> Find(const char* pattern) {
        std::set<std::string> names;
        find_t found{};
        for (unsigned rc = _dos_findfirst(pattern, _A_NORMAL, &found); rc == 0;
             rc = _dos_findnext(&found))
            names.insert(found.name);
        return names;
    }
};

TEST_F(NetWarePathTest, PatternsOnTheDefaultAndOnANamedServer) {
    EXPECT_EQ(Find("SYS:MAIL\\1234A\\*.CNM"), (std::set<std::string>{"0001.CNM", "!0002.CNM"}));
    EXPECT_EQ(Find("sys:mail\\1234a\\0*.CNM"), std::set<std::string>{"0001.CNM"});
    EXPECT_EQ(Find("mailhub/SYS:MAIL\\2B0\\*.CNM"), std::set<std::string>{"0003.CNM"});
    EXPECT_EQ(Find("FS1/SYS:\\MAIL\\1234A\\0001.CNM"), std::set<std::string>{"0001.CNM"});
}

TEST_F(NetWarePathTest, StatusAndOpening) {
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    EXPECT_EQ(_dos_getfileinfo("MAILHUB/SYS:MAIL\\2B0\\0003.CNM", &size, &date, &time), 0u);
    EXPECT_EQ(size, 16u);
    DOSFILE* file = _fsopen("SYS:MAIL\\1234A\\0001.CNM", "rt", SH_DENYNO);
    ASSERT_NE(file, nullptr);
    char line[32];
    ASSERT_NE(_fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "From: a\n");
    _fclose(file);
}

TEST_F(NetWarePathTest, PathsThatReachNoVolume) {
    const char* paths[] = {
        "NOSUCH/SYS:MAIL\\2B0\\0003.CNM",  // not attached
        "OFFLINE/SYS:MAIL\\2B0\\0003.CNM", // attached, not connected
        "FS1/VOL1:MAIL\\1234A\\0001.CNM",  // another volume
        "/SYS:MAIL\\1234A\\0001.CNM",      // no server name
        "C:\\fs1/MAIL",                    // a "/" inside a DOS path
        "FS1/MAIL\\1234A\\0001.CNM",       // no volume
        "FS1/SYS:MAIL/../..\\shell.cfg",   // a "/" would walk out of the volume's folder
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        unsigned attrib = 0;
        EXPECT_NE(_dos_getfileattr(path, &attrib), 0u);
        EXPECT_TRUE(Find(path).empty());
    }
    // Without a default server "SYS:" reaches nothing either.
    win16::netware::ClearShell();
    EXPECT_TRUE(Find("SYS:MAIL\\1234A\\*.CNM").empty());
}

} // namespace
