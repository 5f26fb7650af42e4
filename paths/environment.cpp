// Expansion and reinsertion of "$NAME$" references. The environment is the DOS one, read with
// _dos_getenv, and a name is looked up with exactly the case it is written in.
//
// Capacities: an expansion that would grow beyond EXPAND_MAX characters is cut there (the rest
// of the text is still read, so that a malformed or unknown reference further on is reported);
// a reinsertion result is cut at REINSERT_MAX characters. A name longer than ENV_NAME_MAX
// characters names no variable the program can hold: it counts as undefined and is shown cut to
// ENV_NAME_MAX characters, rather than looking up a shorter name that might happen to exist.
#include "paths/environment.h"

#include "common/errorbox.h"

#include <dos.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

char expanded[EXPAND_MAX + 1];
char reinserted[REINSERT_MAX + 1];

// The longest value of a variable that reinsertion looks for, "$" doubled.
const int ReinsertValueMax = 127;

// Copies `length` characters of `source` into `dest` of `capacity` characters and a terminator,
// cutting what does not fit; answers the number of characters copied.
int CopyCut(LPSTR dest, LPCSTR source, size_t length, size_t capacity) {
    if (length > capacity) length = capacity;
    std::memcpy(dest, source, length);
    dest[length] = 0;
    return static_cast<int>(length);
}

// The value of the variable named between `name` and `end`, or null when it is not defined or
// its name is too long. `nameOut` receives the name, cut to ENV_NAME_MAX characters.
LPCSTR LookUp(LPCSTR name, LPCSTR end, char (&nameOut)[ENV_NAME_MAX + 1]) {
    size_t length = static_cast<size_t>(end - name);
    CopyCut(nameOut, name, length, ENV_NAME_MAX);
    if (length > ENV_NAME_MAX) return nullptr;
    return _dos_getenv(nameOut);
}

// Copies `source` into `dest` with every "$" doubled, at most `capacity` characters; a doubled
// "$" is never split by the cut.
void CopyDoublingDollars(LPSTR dest, LPCSTR source, int capacity) {
    int length = 0;
    for (LPCSTR p = source; *p; ++p) {
        int needed = *p == '$' ? 2 : 1;
        if (length + needed > capacity) break;
        dest[length++] = *p;
        if (*p == '$') dest[length++] = '$';
    }
    dest[length] = 0;
}

// The first occurrence of `needle` in `haystack`, letters compared without regard to case.
LPSTR FindIgnoringCase(LPSTR haystack, LPCSTR needle) {
    size_t length = std::strlen(needle);
    for (LPSTR p = haystack; *p; ++p) {
        size_t i = 0;
        while (i < length && p[i] &&
               std::toupper(static_cast<unsigned char>(p[i])) ==
                   std::toupper(static_cast<unsigned char>(needle[i])))
            ++i;
        if (i == length) return p;
    }
    return nullptr;
}

} // namespace

LPSTR ExpandEnvironment(LPCSTR text) {
    int length = 0;
    auto put = [&length](char c) {
        if (length < EXPAND_MAX) expanded[length++] = c;
    };
    expanded[0] = 0;
    if (text == nullptr) return expanded;
    LPCSTR p = text;
    while (*p) {
        if (*p != '$') {
            put(*p++);
            continue;
        }
        if (p[1] == '$') {
            put('$');
            p += 2;
            continue;
        }
        LPCSTR close = std::strchr(p + 1, '$');
        if (close == nullptr) {
            expanded[0] = 0;
            ErrorBox("Malformed environment variable");
            return nullptr;
        }
        char name[ENV_NAME_MAX + 1];
        LPCSTR value = LookUp(p + 1, close, name);
        if (value == nullptr) {
            char message[128];
            std::snprintf(message, sizeof message, "%s:\n%s", "Invalid environment variable", name);
            expanded[0] = 0;
            ErrorBox(message);
            return nullptr;
        }
        // The value is taken as it is: references inside it are not expanded again.
        for (LPCSTR v = value; *v; ++v) put(*v);
        p = close + 1;
    }
    expanded[length] = 0;
    return expanded;
}

LPSTR ReinsertEnvironment(LPCSTR templateText, LPCSTR chosenPath) {
    if (chosenPath == nullptr) chosenPath = "";
    CopyDoublingDollars(reinserted, chosenPath, REINSERT_MAX);
    int searchFrom = 0;
    for (LPCSTR p = templateText ? templateText : ""; *p;) {
        if (*p != '$') {
            ++p;
            continue;
        }
        if (p[1] == '$') {
            p += 2;
            continue;
        }
        LPCSTR close = std::strchr(p + 1, '$');
        char name[ENV_NAME_MAX + 1];
        LPCSTR value = close ? LookUp(p + 1, close, name) : nullptr;
        if (value == nullptr) {
            // A reference that cannot be resolved: the path stays exactly as it was chosen.
            std::snprintf(reinserted, sizeof reinserted, "%s", chosenPath);
            return reinserted;
        }
        p = close + 1;
        char doubled[ReinsertValueMax + 1];
        CopyDoublingDollars(doubled, value, ReinsertValueMax);
        // An empty value occurs everywhere and stands for nothing; there is nothing to put back.
        if (doubled[0] == 0) continue;
        LPSTR found = FindIgnoringCase(reinserted + searchFrom, doubled);
        if (found == nullptr) continue;
        int at = static_cast<int>(found - reinserted);
        char rest[REINSERT_MAX + 1];
        std::snprintf(rest, sizeof rest, "%s", found + std::strlen(doubled));
        std::snprintf(found, sizeof reinserted - at, "$%s$%s", name, rest);
        // The search goes on after the inserted reference (or at the end, when the cut took it).
        int after = at + static_cast<int>(std::strlen(name)) + 2;
        int total = static_cast<int>(std::strlen(reinserted));
        searchFrom = after < total ? after : total;
    }
    return reinserted;
}
