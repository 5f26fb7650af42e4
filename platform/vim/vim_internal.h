// VIM.DLL's own state: whether the interface is initialized, its sessions and the message
// containers open in them.
#pragma once

#include <vim.h>
#include <win16/handle_table.h>
#include <win16/maildir.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vim {

struct Session {
    std::filesystem::path maildir;    // the user's Maildir in the post office
    std::vector<uint16_t> containers; // open in this session, closed with it
};

// An open container: the messages as they were when it was opened, which an enumeration walks.
struct Container {
    DWORD session = 0;
    std::filesystem::path root;
    std::vector<win16::maildir::Message> messages;
};

struct Provider {
    bool initialized = false;
    win16::HandleTable<Session> sessions;
    win16::HandleTable<Container> containers;
};

Provider& State();

// VIM.INI in the Windows directory: [VIM] Provider= (the name VIMQueryCapability gives, "cc:Mail"
// when unset) and PostOffice= (the post office of a session opened without one).
std::string ConfiguredProvider();
std::string ConfiguredPostOffice();

} // namespace vim
