// The shell's records, shared by its configuration and its services.
#pragma once

#include "netware/shell.h"

#include <array>

namespace win16::netware {

struct Server {
    bool attached = false;
    std::string name;
    // This workstation's connection number on the server; 0 when it is not connected.
    uint8_t connection = 0;
    // The bindery object ID of the user logged in on that connection; 0 for nobody.
    uint32_t objectId = 0;
    std::filesystem::path sysFolder;
};

struct ShellState {
    std::array<Server, kConnections> servers;
    // Connection IDs 1 to 8; 0 for none.
    uint8_t preferred = 0;
    uint8_t defaultId = 0;
    // The selector over the table that protected-mode callers are given, made on first use.
    uint16_t tableSelector = 0;
};

ShellState& State();
void WriteServerTable();
// The server that calls without a connection ID go to: the preferred one, else the default one.
const Server* CurrentServer();
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace win16::netware
