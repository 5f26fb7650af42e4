// VIM.DLL's message containers and their enumeration. A container is the user's Maildir inbox (or
// one of its folders), listed when it is opened; each enumeration call moves through that list
// and reads one message's header for the attributes asked for. Nothing is ever written to the
// Maildir: the files are only opened for reading.
#include "vim_internal.h"

#include <win16/maildir.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace fs = std::filesystem;
using win16::maildir::Message;

namespace vim {
namespace {

// The longest container name taken as a Maildir folder's.
constexpr std::size_t kMaxFolderName = 64;

bool IsInbox(const char* name) {
    if (name == nullptr || name[0] == '\0') return true;
    const char inbox[] = "INBOX";
    for (int i = 0; i < 6; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != inbox[i]) return false;
    return true;
}

// A folder beside the inbox, as Maildir++ keeps them (".Name"); empty for a name that cannot be
// one.
fs::path FolderOf(const fs::path& maildir, const char* name) {
    std::string_view text = name;
    if (text.size() > kMaxFolderName || text.front() == '.' ||
        text.find_first_of("/\\") != std::string_view::npos)
        return {};
    // Built by appending: GCC 12 misreads a literal joined in front of a temporary string as an
    // overlapping copy in optimised builds.
    std::string folder = ".";
    folder += text;
    return maildir / folder;
}

Container* ContainerOf(DWORD handle) {
    return handle <= 0xFFFF ? State().containers.Get(static_cast<uint16_t>(handle)) : nullptr;
}

// The place of an enumeration: bytes 0-3 the number of listed messages before it (little-endian),
// bytes 4-7 zero; anything else is no place this provider gave out.
bool ReadPosition(const BYTE* bytes, const Container& container, size_t& place) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
    for (int i = 4; i < 8; ++i)
        if (bytes[i] != 0) return false;
    if (value > container.messages.size()) return false;
    place = value;
    return true;
}

void WritePosition(BYTE* bytes, size_t place) {
    std::memset(bytes, 0, 8);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(place >> (8 * i));
}

bool Wanted(const Message& message, bool unreadOnly) {
    return !unreadOnly || !message.Seen();
}

// The index of the `skip`-th wanted message after `place` (the count of messages before it), or
// the end.
size_t Advance(const Container& container, size_t place, long skip, bool unreadOnly) {
    size_t index = place;
    for (; index < container.messages.size(); ++index) {
        if (!Wanted(container.messages[index], unreadOnly)) continue;
        if (--skip <= 0) return index;
    }
    return container.messages.size();
}

bool AnyWantedFrom(const Container& container, size_t index, bool unreadOnly) {
    for (; index < container.messages.size(); ++index)
        if (Wanted(container.messages[index], unreadOnly)) return true;
    return false;
}

// A reader may have moved the message from new/ to cur/ or changed its flags since the list was
// made: its unique name finds it again.
std::optional<fs::path> Relocate(const fs::path& root, const Message& message) {
    std::error_code error;
    for (const char* sub : {"cur", "new"}) {
        for (fs::directory_iterator it(root / sub, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            if (name.compare(0, message.unique.size(), message.unique) == 0 &&
                (name.size() == message.unique.size() || name[message.unique.size()] == ':'))
                return it->path();
        }
    }
    return std::nullopt;
}

void CopyCut(char* to, size_t room, std::string_view text) {
    size_t length = std::min(text.size(), room - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

void PutBigEndian(BYTE* to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to[i] = static_cast<BYTE>(value >> (8 * (3 - i)));
}

VIMSTATUS FillAttribute(const VIMATTRDESC& descriptor, const Message& message,
                        const win16::maildir::Envelope& envelope) {
    if (descriptor.buffer == nullptr) return VIMSTS_ALL_PARAMS_REQUIRED;
    BYTE* buffer = static_cast<BYTE*>(descriptor.buffer);
    const size_t size = descriptor.size;
    switch (descriptor.item) {
    case VIMSEL_FROM: {
        if (size <= VIM_SENDER_NAME_OFFSET) return VIMSTS_BUF_TOO_SMALL;
        std::memset(buffer, 0, VIM_SENDER_NAME_OFFSET);
        buffer[0] = VIM_SENDER_PERSON;
        CopyCut(reinterpret_cast<char*>(buffer + VIM_SENDER_ADDRESS_OFFSET),
                VIM_SENDER_ADDRESS_SIZE, envelope.hasFrom ? envelope.fromAddress : "");
        CopyCut(reinterpret_cast<char*>(buffer + VIM_SENDER_NAME_OFFSET),
                std::min<size_t>(size, VIM_SENDER_SIZE) - VIM_SENDER_NAME_OFFSET,
                envelope.hasFrom ? envelope.fromName : "");
        return VIMSTS_SUCCESS;
    }
    case VIMSEL_SUBJECT:
        if (size == 0) return VIMSTS_BUF_TOO_SMALL;
        CopyCut(reinterpret_cast<char*>(buffer), size, envelope.hasSubject ? envelope.subject : "");
        return VIMSTS_SUCCESS;
    case VIMSEL_DATE: {
        if (size < VIM_DATE_SIZE) return VIMSTS_BUF_TOO_SMALL;
        long long when = std::max(message.delivered, 0LL);
        std::memset(buffer, 0, 4);
        PutBigEndian(buffer + 4, static_cast<uint32_t>(when / 86400));
        PutBigEndian(buffer + 8, static_cast<uint32_t>(when % 86400));
        return VIMSTS_SUCCESS;
    }
    default: return VIMSTS_INVALID_SELECTOR;
    }
}

} // namespace
} // namespace vim

using vim::State;

extern "C" {

VIMSTATUS FAR PASCAL VIMOpenMessageContainer(DWORD session, LPCSTR name, DWORD FAR* container) {
    vim::Provider& state = State();
    if (container == nullptr) return VIMSTS_ALL_PARAMS_REQUIRED;
    *container = 0;
    vim::Session* open =
        session <= 0xFFFF ? state.sessions.Get(static_cast<uint16_t>(session)) : nullptr;
    if (open == nullptr) return VIMSTS_INVALID_OBJECT;

    fs::path root = vim::IsInbox(name) ? open->maildir : vim::FolderOf(open->maildir, name);
    if (root.empty()) return VIMSTS_NAME_NOT_FOUND;
    std::error_code error;
    if (!vim::IsInbox(name) && !fs::is_directory(root, error)) return VIMSTS_NAME_NOT_FOUND;
    auto messages = win16::maildir::ListInbox(root, error);
    if (!messages) return VIMSTS_OPEN_FAILURE;

    auto opened = std::make_unique<vim::Container>();
    opened->session = session;
    opened->root = std::move(root);
    opened->messages = std::move(*messages);
    uint16_t handle = state.containers.Add(std::move(opened));
    if (handle == 0) return VIMSTS_FAILURE;
    open->containers.push_back(handle);
    *container = handle;
    return VIMSTS_SUCCESS;
}

VIMSTATUS FAR PASCAL VIMCloseMessageContainer(DWORD container) {
    vim::Provider& state = State();
    vim::Container* open = vim::ContainerOf(container);
    if (open == nullptr) return VIMSTS_INVALID_OBJECT;
    if (vim::Session* session = state.sessions.Get(static_cast<uint16_t>(open->session))) {
        auto& list = session->containers;
        list.erase(std::remove(list.begin(), list.end(), container), list.end());
    }
    state.containers.Remove(static_cast<uint16_t>(container));
    return VIMSTS_SUCCESS;
}

// One message per call: `skip` wanted messages on from the position (1 is the next one), its
// attributes into the caller's buffers, the position moved onto it and `*more` telling whether a
// wanted message follows. At the end `*count` is 0. A message that left the Maildir since the
// container was opened is passed over; one that cannot be read ends the call with
// VIMSTS_READ_FAILURE, the position where it was.
VIMSTATUS FAR PASCAL VIMEnumerateMessages(DWORD container, LPVOID position, long skip,
                                          WORD attributes, LPVOID descriptors, WORD FAR* count,
                                          long /*filter*/, long filterValue, long unreadOnly,
                                          WORD FAR* more) {
    vim::Container* open = vim::ContainerOf(container);
    if (open == nullptr) return VIMSTS_INVALID_OBJECT;
    if (position == nullptr || count == nullptr || more == nullptr ||
        (attributes > 0 && descriptors == nullptr))
        return VIMSTS_ALL_PARAMS_REQUIRED;
    // Only the unread switch narrows the walk; a filter on an attribute's value is not offered.
    if (filterValue != 0) return VIMSTS_NOT_SUPPORTED;
    if (skip < 0 || *count == 0) return VIMSTS_BAD_PARAM;
    BYTE* place = static_cast<BYTE*>(position);
    size_t before = 0;
    if (!vim::ReadPosition(place, *open, before)) return VIMSTS_BAD_PARAM;
    const bool unread = unreadOnly != 0;

    size_t index = skip == 0 && before > 0 ? before - 1 : vim::Advance(*open, before, skip, unread);
    while (index < open->messages.size()) {
        const Message& message = open->messages[index];
        auto envelope = win16::maildir::ReadEnvelope(message.path);
        if (!envelope) {
            std::error_code error;
            if (fs::exists(message.path, error) || error) return VIMSTS_READ_FAILURE;
            auto moved = vim::Relocate(open->root, message);
            if (moved) envelope = win16::maildir::ReadEnvelope(*moved);
            if (moved && !envelope) return VIMSTS_READ_FAILURE;
            if (!moved) {
                // A whole Maildir that went is a failure; one message that went is passed over.
                if (!fs::is_directory(open->root / "cur", error)) return VIMSTS_READ_FAILURE;
                index = vim::Advance(*open, index + 1, 1, unread);
                continue;
            }
        }
        const auto* list = static_cast<const VIMATTRDESC*>(descriptors);
        for (WORD i = 0; i < attributes; ++i) {
            VIMSTATUS status = vim::FillAttribute(list[i], message, *envelope);
            if (status != VIMSTS_SUCCESS) return status;
        }
        vim::WritePosition(place, index + 1);
        *count = 1;
        *more = vim::AnyWantedFrom(*open, index + 1, unread) ? 1 : 0;
        return VIMSTS_SUCCESS;
    }
    vim::WritePosition(place, open->messages.size());
    *count = 0;
    *more = 0;
    return VIMSTS_SUCCESS;
}

} // extern "C"
