// What a dynamic-link library of this platform declares to export names as a Win16 DLL does.
//
// A library may carry an export table: an array named Win16Exports of Win16Export records, ended
// by a record with a null name. GetProcAddress consults it when the name asked for is no symbol of
// the library: names in the table are matched without regard to letter case (a caller binding
// "getNWPmailFile" finds the export "GETNWPMAILFILE"), and MAKEINTRESOURCE(ordinal) finds the
// record with that ordinal.
//
//     WIN16_EXPORTS = {
//         WIN16_EXPORT("GETNWPMAILFILE", 3, GetNWPMailFile),
//         WIN16_EXPORTS_END,
//     };
#pragma once

#include <windows.h>

#include <cstdint>

struct Win16Export {
    const char* name;
    uint16_t ordinal;
    FARPROC proc;
};

// The symbol under which GetProcAddress looks for the table.
#define WIN16_EXPORTS_SYMBOL "Win16Exports"

#define WIN16_EXPORTS                                                                              \
    extern "C" __attribute__((visibility("default"))) const Win16Export Win16Exports[]
// The table holds untyped entry points of every signature: the cast through void(*)() says that
// on purpose, so the compiler does not take it for a mistake.
#define WIN16_EXPORT(name, ordinal, proc)                                                          \
    Win16Export {                                                                                  \
        name, ordinal, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(proc))               \
    }
#define WIN16_EXPORTS_END                                                                          \
    Win16Export {                                                                                  \
        nullptr, 0, nullptr                                                                        \
    }
