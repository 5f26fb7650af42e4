// postlet-mapi-profile: writes a profile of MAPI.DLL into MAPI.INI of the Windows directory (the
// one the program sees: POSTLET_WINDIR, or ~/.postlet/windows). The password is read from
// standard input, one line, and only its salted hash is stored.
//
//     postlet-mapi-profile [--default] PROFILE MAILDIR < password
#include <win16/password_hash.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    bool makeDefault = argc > 1 && std::strcmp(argv[1], "--default") == 0;
    int first = makeDefault ? 2 : 1;
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--default] PROFILE MAILDIR < password\n", argv[0]);
        return 2;
    }
    std::string profile = argv[first];
    std::string maildir = argv[first + 1];
    if (profile.empty() || profile.size() > 64 || profile == "MAPI" ||
        profile.find_first_of("[]\r\n") != std::string::npos ||
        maildir.find_first_of("\r\n") != std::string::npos) {
        std::fprintf(stderr,
                     "%s: the profile name must be 1 to 64 characters without brackets, "
                     "and not MAPI\n",
                     argv[0]);
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    auto hash = win16::password::Hash(password);
    if (!hash) {
        std::fprintf(stderr, "%s: the host could not hash the password\n", argv[0]);
        return 1;
    }
    char folder[260] = {};
    GetWindowsDirectory(folder, sizeof folder);
    std::string ini = std::string(folder) + "\\MAPI.INI";
    if (!WritePrivateProfileString(profile.c_str(), "Maildir", maildir.c_str(), ini.c_str()) ||
        !WritePrivateProfileString(profile.c_str(), "Password", hash->c_str(), ini.c_str()) ||
        (makeDefault &&
         !WritePrivateProfileString("MAPI", "DefaultProfile", profile.c_str(), ini.c_str()))) {
        std::fprintf(stderr, "%s: %s could not be written\n", argv[0], ini.c_str());
        return 1;
    }
    std::printf("%s: profile %s written\n", ini.c_str(), profile.c_str());
    return 0;
}
