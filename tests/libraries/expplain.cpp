// A test library without an export table: GetProcAddress finds its functions only by their exact
// symbol names.
#include <windows.h>

extern "C" intptr_t FAR PASCAL PlainAnswer() {
    return 17;
}

extern "C" intptr_t FAR PASCAL PlainVersion() {
    return 100;
}
