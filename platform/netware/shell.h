// The NetWare workstation shell: the file servers this workstation is attached to, the user
// logged in on each, and the shell's DOS-interrupt services over them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win16::netware {

// Connection IDs run from 1 to 8, one a slot of the file server name table.
constexpr int kConnections = 8;
// Each table entry holds a name of up to 47 characters and its terminating NUL.
constexpr int kTableEntryBytes = 48;
constexpr int kTableBytes = kConnections * kTableEntryBytes;

// Reads the configuration that POSTLET_NETWARE names; without it, or when the file cannot be
// read, the shell has no connections (a bad file is reported on standard error).
void InitShell();

// Replaces the shell's configuration with the file's. On failure the shell has no connections and
// the error says which line is wrong.
bool LoadShellConfiguration(const std::filesystem::path& file, std::string* error);
// A workstation without connections.
void ClearShell();

// The registers of a shell call, in and out.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;
};
// The bytes `length` long that a segment register and an offset name, or null where they reach
// none: a selector in protected mode, a real-mode segment through DPMI.
using AddressOf = std::function<uint8_t*(uint16_t segment, uint16_t offset, size_t length)>;

// Carries out an interrupt 0x21 call when it is one of the shell's; false for any other call.
// `realMode` tells in which form the table's address is answered.
bool ShellCall(Registers& registers, bool realMode, const AddressOf& addressOf);

// The host folder of a server's SYS volume: the named server's (ignoring letter case), or with an
// empty name the default server's (the preferred connection, else the default one).
std::optional<std::filesystem::path> SysVolumeFolder(std::string_view server);

} // namespace win16::netware
