// WSAAsyncGetHostByName and WSACancelAsyncRequest. Each look-up resolves on a worker thread of
// its own; the worker hands its answer to the main thread through a pipe that the event loop
// watches, and only there is the caller's buffer written and the message posted, so the program
// sees both in its own thread. A cancelled look-up writes nothing and posts nothing: its answer,
// when it comes, finds no request to go to (each request carries a serial number, so an answer
// never reaches a later request that reuses the handle).
//
// The host entry is laid out in the caller's buffer: the hostent record at the start, then its
// alias list (empty), its address list, the addresses (4 bytes each) and the name, every pointer
// pointing into the same buffer. The buffer should be aligned as a hostent is, as the program
// reads the record in place.
#include "winsock_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace win16::winsock {
namespace {

int ErrorOf(host::LookupError error) {
    switch (error) {
    case host::LookupError::None: return 0;
    case host::LookupError::NotFound: return WSAHOST_NOT_FOUND;
    case host::LookupError::TryAgain: return WSATRY_AGAIN;
    case host::LookupError::NoData: return WSANO_DATA;
    case host::LookupError::NoRecovery: return WSANO_RECOVERY;
    }
    return WSANO_RECOVERY;
}

size_t AlignUp(uintptr_t base, size_t offset, size_t alignment) {
    uintptr_t at = base + offset;
    return offset + (alignment - at % alignment) % alignment;
}

template <typename T> void Put(char* buffer, size_t offset, const T& value) {
    std::memcpy(buffer + offset, &value, sizeof value);
}

// Writes the host entry into the buffer; answers the bytes used, or 0 with `needed` set when it
// does not fit (nothing is written then).
size_t WriteHostEntry(char* buffer, size_t size, const host::Resolved& resolved, size_t& needed) {
    auto base = reinterpret_cast<uintptr_t>(buffer);
    const size_t count = resolved.addresses.size();
    size_t aliases = AlignUp(base, sizeof(hostent), alignof(char*));
    size_t list = aliases + sizeof(char*);
    size_t addresses = list + (count + 1) * sizeof(char*);
    size_t name = addresses + count * 4;
    needed = name + resolved.canonicalName.size() + 1;
    if (needed > size) return 0;
    hostent entry{};
    entry.h_name = buffer + name;
    entry.h_aliases = reinterpret_cast<char**>(buffer + aliases);
    entry.h_addrtype = AF_INET;
    entry.h_length = 4;
    entry.h_addr_list = reinterpret_cast<char**>(buffer + list);
    Put(buffer, 0, entry);
    Put(buffer, aliases, static_cast<char*>(nullptr));
    for (size_t i = 0; i < count; ++i) {
        Put(buffer, list + i * sizeof(char*), buffer + addresses + i * 4);
        Put(buffer, addresses + i * 4, resolved.addresses[i]);
    }
    Put(buffer, list + count * sizeof(char*), static_cast<char*>(nullptr));
    std::memcpy(buffer + name, resolved.canonicalName.c_str(), resolved.canonicalName.size() + 1);
    return needed;
}

void Complete(const LookupResult& result) {
    auto& state = State();
    auto found = state.lookups.find(result.handle);
    if (found == state.lookups.end() || found->second.serial != result.serial) return;
    PendingLookup request = found->second;
    state.lookups.erase(found);
    int error = ErrorOf(result.resolved.error);
    size_t used = 0;
    if (error == 0) {
        size_t needed = 0;
        used = WriteHostEntry(request.buffer, static_cast<size_t>(request.size), result.resolved,
                              needed);
        if (used == 0) {
            // Too small a buffer: WinSock tells the size that would have done.
            error = WSAENOBUFS;
            used = needed;
        }
    }
    PostMessage(request.hwnd, request.message, result.handle,
                WSAMAKEASYNCREPLY(static_cast<WORD>(std::min<size_t>(used, 0xFFFF)),
                                  static_cast<WORD>(error)));
}

void OnAnswers() {
    auto channel = State().channel;
    if (!channel) return;
    channel->pipe.Drain();
    std::deque<LookupResult> done;
    {
        std::lock_guard lock(channel->mutex);
        done.swap(channel->done);
    }
    for (const auto& result : done) Complete(result);
    UpdateNetworkPending();
}

LookupChannel* Channel() {
    auto& state = State();
    if (!state.channel) {
        state.channel = std::make_shared<LookupChannel>();
        if (state.channel->pipe.readFd() < 0) {
            state.channel.reset();
            return nullptr;
        }
        state.channelWait = service::RegisterWaitSource(state.channel->pipe.readFd(), true, false,
                                                        [](bool, bool) { OnAnswers(); });
    }
    return state.channel.get();
}

HANDLE FailHandle(int error) {
    Fail(error);
    return 0;
}

HANDLE NewLookupHandle() {
    auto& state = State();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HANDLE handle = state.nextLookup;
        state.nextLookup =
            state.nextLookup == 0xFFFF ? 1 : static_cast<HANDLE>(state.nextLookup + 1);
        if (!state.lookups.contains(handle)) return handle;
    }
    return 0;
}

} // namespace

HANDLE PASCAL WSAAsyncGetHostByName(HWND hwnd, UINT message, const char* name, char* buffer,
                                    int size) {
    auto& state = State();
    if (state.startups == 0) return FailHandle(WSANOTINITIALISED);
    if (name == nullptr || buffer == nullptr || size <= 0) return FailHandle(WSAEFAULT);
    if (!IsWindow(hwnd)) return FailHandle(WSAEINVAL);
    LookupChannel* channel = Channel();
    HANDLE handle = channel == nullptr ? 0 : NewLookupHandle();
    if (handle == 0) return FailHandle(WSAENOBUFS);
    uint64_t serial = state.nextSerial++;
    state.lookups[handle] = PendingLookup{serial, hwnd, message, buffer, size};
    std::thread([channel = state.channel, handle, serial, text = std::string(name)] {
        LookupResult result{handle, serial, host::Resolve(text)};
        {
            std::lock_guard lock(channel->mutex);
            channel->done.push_back(std::move(result));
        }
        channel->pipe.Wake();
    }).detach();
    UpdateNetworkPending();
    return handle;
}

int PASCAL WSACancelAsyncRequest(HANDLE request) {
    auto& state = State();
    if (state.startups == 0) return Fail(WSANOTINITIALISED);
    // A request that has completed (or never was) cannot be cancelled.
    if (state.lookups.erase(request) == 0) return Fail(WSAEINVAL);
    UpdateNetworkPending();
    return 0;
}

void DropAllLookups() {
    State().lookups.clear();
}

} // namespace win16::winsock
