// A test library that needs a function no loaded library provides: binding it at load fails, as
// loading a DLL whose own DLL is missing fails.
#include <windows.h>

extern "C" intptr_t PostletFunctionNobodyDefines();

extern "C" intptr_t FAR PASCAL CallsTheMissingFunction() {
    return PostletFunctionNobodyDefines();
}
