// Reading a Maildir, the local mail store that MAPI.DLL and VIM.DLL serve: the inbox's messages
// (new/ and cur/) in delivery order with their flags, a message's sender and subject in the ANSI
// code page, and, only when a caller asks, marking a message seen. Nothing here writes to the
// Maildir except MarkSeen.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace win16::maildir {

struct Message {
    std::string unique;      // the file name before ":2,": the message's name while it exists
    std::string flags;       // the info letters after ":2," (empty in new/)
    bool inNew = false;      // still in new/, never looked at by a reader
    long long delivered = 0; // delivery time in seconds: the name's leading number, else the mtime
    std::filesystem::path path;

    bool Seen() const { return flags.find('S') != std::string::npos; }
};

// Delivery order: by delivery time, then by unique name.
bool DeliveredBefore(const Message& a, const Message& b);

// The inbox of the Maildir at `root`, in delivery order. A missing or unreadable new/ or cur/ is
// an error (nullopt, with the host's error); tmp/ and dot-files are not messages.
std::optional<std::vector<Message>> ListInbox(const std::filesystem::path& root,
                                              std::error_code& error);

struct Envelope {
    bool hasFrom = false;
    bool hasSubject = false;
    std::string fromName;    // the display name (the address when there is none), in the code page
    std::string fromAddress; // the bare address
    std::string subject;     // in the code page
};

// The most of a message that is read for its header; a longer header is cut there.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// The sender and subject of a header block (the bytes before the first empty line). Folded lines
// are unfolded, lines that are no field are passed over, names match without regard to case and
// the first From and Subject count.
Envelope ParseEnvelope(std::string_view header);
// Reads the header of a message file; nullopt when the file cannot be opened or read.
std::optional<Envelope> ReadEnvelope(const std::filesystem::path& file);

// Header text in the code page: MIME encoded words decoded from their character sets (white
// space between two of them dropped), raw UTF-8 converted, other 8-bit bytes kept as they are.
std::string DecodeHeaderText(std::string_view raw);

// Renames the message into cur/ with "S" among its flags, as a reader that has shown it does;
// updates `message`. False (the file untouched) when the rename fails.
bool MarkSeen(const std::filesystem::path& root, Message& message);

} // namespace win16::maildir
