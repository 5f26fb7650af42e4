// A test library that exports mostly through a Win16 export table: most of its functions have no
// symbols of their own, so GetProcAddress finds them only by the table's names and ordinals.
#include <win16dll.h>

namespace {

intptr_t FAR PASCAL GetAnswer() {
    return 42;
}

intptr_t FAR PASCAL GetServerCount() {
    return 7;
}

// Calls into the platform layer, which makes the layer a library this one depends on.
intptr_t FAR PASCAL GetWindowsMajor() {
    return LOBYTE(LOWORD(GetVersion()));
}

} // namespace

// A symbol of its own as well, found by its exact name before the table is consulted.
extern "C" intptr_t FAR PASCAL TableLibraryVersion() {
    return 310;
}

WIN16_EXPORTS = {
    WIN16_EXPORT("GETANSWER", 1, GetAnswer),
    WIN16_EXPORT("GetServerCount", 5, GetServerCount),
    WIN16_EXPORT("GETWINDOWSMAJOR", 6, GetWindowsMajor),
    WIN16_EXPORTS_END,
};
