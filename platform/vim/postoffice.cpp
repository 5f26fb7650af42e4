// The users file of a post office.
#include "postoffice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vim {
namespace {

// Longer lines are no entry of ours; a hash of any method libcrypt makes is far shorter.
constexpr std::size_t kMaxLine = 1024;

// The size test has to come first, because std::equal is given no end for b. The casts keep bytes
// above 0x7F from reaching std::tolower as negative values, which it does not allow.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool ValidUserName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        // A colon would end the name early in a users line, and a slash or backslash would make it
        // a path rather than one folder. Bytes above 0x7F pass.
        return u > 0x20 && u != 0x7F && c != ':' && c != '/' && c != '\\';
    });
}

std::optional<std::vector<User>> ReadUsers(const fs::path& postOffice) {
    std::ifstream in(postOffice / kUsersFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<User> users;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLine) continue;
        // With CRLF line ends the carriage return would otherwise become part of a hash that ends
        // its line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        if (!ValidUserName(name)) continue;
        // For "anna:HASH:1" colon is 4 and end is 9, so the hash is the 4 characters from index 5.
        // Without a second colon it runs to the end of the line.
        size_t end = line.find(':', colon + 1);
        users.push_back(
            {std::move(name), line.substr(colon + 1, end == std::string::npos ? std::string::npos
                                                                              : end - colon - 1)});
    }
    // Reaching the end of the file sets only eofbit and failbit. badbit means a read error, and a
    // partial list must not pass for the whole one, since StoreUser would write it back.
    if (in.bad()) return std::nullopt;
    return users;
}

// The pointer leads into `users`, so it holds only while that vector lives unchanged. Of duplicate
// names the first wins.
const User* FindUser(const std::vector<User>& users, std::string_view name) {
    for (const User& user : users)
        if (SameName(user.name, name)) return &user;
    return nullptr;
}

bool StoreUser(const fs::path& postOffice, const User& user) {
    // ReadUsers would cut the hash at a colon, and a line break in it would start another entry.
    if (!ValidUserName(user.name) || user.hash.find_first_of(":\r\n") != std::string::npos)
        return false;
    std::vector<User> users;
    std::error_code error;
    if (fs::exists(postOffice / kUsersFile, error)) {
        auto read = ReadUsers(postOffice);
        if (!read) return false;
        users = std::move(*read);
    }
    auto it = std::find_if(users.begin(), users.end(),
                           [&](const User& u) { return SameName(u.name, user.name); });
    if (it != users.end())
        *it = user;
    else
        users.push_back(user);

    const fs::path target = postOffice / kUsersFile;
    const fs::path temporary = postOffice / (std::string(kUsersFile) + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const User& u : users) out << u.name << ':' << u.hash << '\n';
        // Flushing first makes a failed write show in the stream's state before the old file is
        // replaced.
        out.flush();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, error);
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace vim
