// The one rule of every optional library: one message names the file, whatever failed, and a
// half-bound library is never kept.
#include "common/bindlibrary.h"

#include "common/errorbox.h"

#include <cstdio>

namespace {

// Each pointer has its own procedure type, so the null goes through the entry's store function
// rather than straight through the void pointer.
void ClearEntries(const RUNTIMELIBRARY* library) {
    for (int i = 0; i < library->entryCount; ++i)
        library->entries[i].store(library->entries[i].pointer, nullptr);
}

void ReportFailure(const RUNTIMELIBRARY* library) {
    char text[80];
    // The prefix takes 15 characters, so up to 64 of the file name fit before snprintf cuts it.
    std::snprintf(text, sizeof text, "Unable to load %s", library->fileName);
    ErrorBox(text);
}

} // namespace

BOOL BindLibrary(const RUNTIMELIBRARY* library) {
    if (*library->bound) return TRUE;
    SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HINSTANCE loaded = LoadLibrary(library->fileName);
    // LoadLibrary reports failure as a small number, such as 2 for a file not found, so a test for
    // 0 alone would miss it.
    if (loaded <= 32) {
        ClearEntries(library);
        ReportFailure(library);
        return FALSE;
    }
    BOOL complete = TRUE;
    for (int i = 0; i < library->entryCount; ++i) {
        const LIBRARYENTRY& entry = library->entries[i];
        FARPROC proc = GetProcAddress(loaded, entry.name);
        entry.store(entry.pointer, proc);
        if (proc == nullptr) complete = FALSE;
    }
    if (!complete) {
        // Some entries may already point into this library, so they must be cleared once it is
        // freed.
        FreeLibrary(loaded);
        ClearEntries(library);
        ReportFailure(library);
        return FALSE;
    }
    *library->handle = loaded;
    *library->bound = 1;
    return TRUE;
}

void UnbindLibrary(const RUNTIMELIBRARY* library) {
    if (!*library->bound) return;
    FreeLibrary(*library->handle);
    *library->handle = 0;
    *library->bound = 0;
    ClearEntries(library);
}
