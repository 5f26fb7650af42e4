// A post office: a folder holding one Maildir per user and the users file "USERS", whose lines
// are "name:hash" as /etc/shadow keeps them (further fields after another colon are ignored).
// Names match without regard to letter case; the user's Maildir is the folder of the name as the
// users file spells it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vim {

inline constexpr const char* kUsersFile = "USERS";

struct User {
    std::string name;
    std::string hash;
};

// A name that can stand as a folder of the post office: printable, no colon, no slash, not
// beginning with a dot, at most 64 characters.
bool ValidUserName(std::string_view name);

// The users file's entries; nullopt when it cannot be read. Lines that are too long or hold no
// valid name are passed over.
std::optional<std::vector<User>> ReadUsers(const std::filesystem::path& postOffice);

// The entry for `name`, or null.
const User* FindUser(const std::vector<User>& users, std::string_view name);

// Writes the users file with `user` added, or its hash replaced when the name is there; the file
// is replaced whole by a rename, so a reader never sees half of it. False on any failure.
bool StoreUser(const std::filesystem::path& postOffice, const User& user);

} // namespace vim
