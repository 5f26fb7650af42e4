// What the layer gives the libraries that a program loads (WINSOCK.DLL, MAPI.DLL, VIM.DLL,
// NOVLINK.DLL) beyond the Win16 API that they call like any program. A library includes
// <windows.h>, the headers of its own interface and this one, and never a header from inside the
// layer: these calls are the whole of what a library may ask of the emulated system's workings.
//
// - Host descriptors: a library that talks to the host (a socket, a pipe a worker thread writes
//   to) has the event loop watch the descriptor; the callback runs on the program's thread, from
//   GetMessage or PeekMessage, where the library may post its window messages.
// - The virtual clock: while a network operation is under way, the clock jumps to the next timer
//   deadline only after the loop has been quiet for a short real-time grace, so that an answer
//   that real time would bring first is not overtaken by a time-out. A library says when it
//   has such an operation under way.
// - The journal: a library journals the events a test or a script watches for, as one JSON
//   object a line with the clock's time.
// - Paths: a library that keeps its data in host folders (a Maildir) lets its users name them
//   in DOS form, as everything the program shows is.
// - Handles: HandleTable (win16/handle_table.h) hands out 16-bit handles as the layer does.
#pragma once

#include <win16/handle_table.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace win16::service {

// Watches `fd` for reading and/or writing; the callback learns which of the two is ready, and is
// called again while it stays ready. Answers an id for UnregisterWaitSource, or 0 for a bad
// descriptor. A source must be unregistered before its descriptor is closed.
using WaitCallback = std::function<void(bool readable, bool writable)>;
int RegisterWaitSource(int fd, bool read, bool write, WaitCallback callback);
void UnregisterWaitSource(int id);

// Set while a socket operation or a host look-up is under way, cleared when none is.
void SetNetworkPending(bool pending);

// JSON text put into a journal line as it stands (an array or an object built by the caller,
// its strings already quoted), where a field holds more than one value.
struct JournalJson {
    std::string_view json;
};

// One field of a journal line: a string, a number, a flag or JSON text.
struct JournalField {
    std::string_view name;
    std::variant<std::string_view, long long, bool, JournalJson> value;
};

// Writes {"t":<clock ms>,"event":"<event>",<fields>...} to the journal.
void Journal(std::string_view event, std::initializer_list<JournalField> fields);

// The host path of an existing file or folder named by a DOS path ("C:\\MAIL\\INBOX", looked up
// as DOS does) or by an absolute host path ("/home/user/Maildir", answered as it is); empty when
// a DOS path names nothing.
std::string HostPath(std::string_view path);

} // namespace win16::service
