// Binding a run-time library by name: WINSOCK.DLL, NOVLINK.DLL, MAPI.DLL and VIM.DLL are loaded
// when a source first needs them, so that the program starts and runs on a machine without them.
// Each user describes its library in one table: the file name, the entry points with the pointers
// that receive them, and the handle and bound flag that it keeps.
#pragma once

#include <windows.h>

// One entry point: the name it is exported by and the program's pointer that receives it.
struct LIBRARYENTRY {
    LPCSTR name;
    void* pointer;
    // Stores an address in `pointer` as the pointer's own type (null for a missing name).
    void (*store)(void* pointer, FARPROC proc);
};

// An entry for the pointer `*pointer` of whatever procedure type the program calls it with.
template <typename Proc> constexpr LIBRARYENTRY LibraryEntry(LPCSTR name, Proc* pointer) {
    return {name, pointer, [](void* to, FARPROC proc) {
                // FARPROC converts to any procedure type through the plain function type.
                *static_cast<Proc*>(to) =
                    reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(proc));
            }};
}

struct RUNTIMELIBRARY {
    LPCSTR fileName; // as LoadLibrary is asked, e.g. "WINSOCK.DLL"
    const LIBRARYENTRY* entries;
    int entryCount;
    HINSTANCE* handle; // the user's record of the loaded library, 0 while unbound
    WORD* bound;       // the user's bound flag
};

// A library record over a whole table of entries.
template <int Count>
constexpr RUNTIMELIBRARY RuntimeLibrary(LPCSTR fileName, const LIBRARYENTRY (&entries)[Count],
                                        HINSTANCE* handle, WORD* bound) {
    return {fileName, entries, Count, handle, bound};
}

// TRUE when the library is bound, at once when it already was. Otherwise the system's
// file-not-found box is suppressed, the library loaded and every entry resolved by name, in the
// table's order; a failed load or a missing name shows "Unable to load " and the file name, gives
// the library back and leaves every entry null and the library unbound, so the next call tries
// again.
BOOL BindLibrary(const RUNTIMELIBRARY* library);
// Frees a bound library and clears its entries, handle and flag; nothing when it is unbound.
void UnbindLibrary(const RUNTIMELIBRARY* library);
