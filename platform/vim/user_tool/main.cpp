// postlet-vim-user POSTOFFICE NAME: adds NAME to the post office's users file, or gives it a new
// password, with the password read from the standard input (its first line) and stored only as a
// salted hash. The user's Maildir is made when it is missing.
#include "postoffice.h"

#include <win16/password_hash.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: postlet-vim-user POSTOFFICE NAME < password\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path postOffice = argv[1];
    const std::string name = argv[2];
    if (!vim::ValidUserName(name)) {
        std::fprintf(stderr, "postlet-vim-user: \"%s\" cannot be a user name\n", name.c_str());
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        std::fprintf(stderr, "postlet-vim-user: no password on the standard input\n");
        return 2;
    }
    auto hash = win16::password::Hash(password);
    if (!hash) {
        std::fprintf(stderr, "postlet-vim-user: the host cannot hash a password\n");
        return 1;
    }
    std::error_code error;
    for (const char* sub : {"cur", "new", "tmp"})
        fs::create_directories(postOffice / name / sub, error);
    if (error) {
        std::fprintf(stderr, "postlet-vim-user: cannot make the Maildir: %s\n",
                     error.message().c_str());
        return 1;
    }
    if (!vim::StoreUser(postOffice, {name, *hash})) {
        std::fprintf(stderr, "postlet-vim-user: cannot write the users file\n");
        return 1;
    }
    return 0;
}
