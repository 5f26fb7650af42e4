// Profiles of MAPI.DLL: MAPI.INI in the Windows directory holds one section a profile, naming the
// profile's Maildir (a DOS or a host path) and the salted hash of its password.
//
//     [MAPI]
//     DefaultProfile=Mail
//     [Mail]
//     Maildir=C:\MAIL
//     Password=$y$j9T$...
#include "mapi_internal.h"

#include <win16/dllservice.h>
#include <win16/password_hash.h>

#include <sys/stat.h>

namespace win16::mapi {
namespace {

std::string IniPath() {
    char folder[260] = {};
    GetWindowsDirectory(folder, sizeof folder);
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + "MAPI.INI";
}

std::string ReadKey(const std::string& section, const char* key) {
    char value[512] = {};
    GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, IniPath().c_str());
    return value;
}

bool IsFolder(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string DefaultProfile() {
    return ReadKey("MAPI", "DefaultProfile");
}

LogonCheck CheckLogon(const std::string& name, const std::string& password, Profile& profile) {
    // [MAPI] holds the provider's own keys, never a profile.
    if (name.empty() || name.size() > 64 || name == "MAPI") return LogonCheck::BadLogin;
    std::string hash = ReadKey(name, "Password");
    std::string store = ReadKey(name, "Maildir");
    if (hash.empty() || store.empty() || !password::Matches(password, hash))
        return LogonCheck::BadLogin;
    std::string host = service::HostPath(store);
    if (host.empty() || !IsFolder(std::filesystem::path(host) / "new") ||
        !IsFolder(std::filesystem::path(host) / "cur"))
        return LogonCheck::BadStore;
    profile.name = name;
    profile.root = host;
    return LogonCheck::Ok;
}

} // namespace win16::mapi
