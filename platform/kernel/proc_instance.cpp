// MakeProcInstance and FreeProcInstance. In Windows 3.1 a procedure instance is a thunk that
// loads the instance's data segment before it calls the procedure; here every procedure already
// reaches its data, so the instance is the procedure itself and freeing it frees nothing.
#include <windows.h>

FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}
void WINAPI FreeProcInstance(FARPROC) {}
WNDPROCFN WINAPI MakeProcInstance(WNDPROCFN proc, HINSTANCE) {
    return proc;
}
DLGPROCFN WINAPI MakeProcInstance(DLGPROCFN proc, HINSTANCE) {
    return proc;
}
TIMERPROCFN WINAPI MakeProcInstance(TIMERPROCFN proc, HINSTANCE) {
    return proc;
}
HOOKPROCFN WINAPI MakeProcInstance(HOOKPROCFN proc, HINSTANCE) {
    return proc;
}
WNDENUMPROCFN WINAPI MakeProcInstance(WNDENUMPROCFN proc, HINSTANCE) {
    return proc;
}
void WINAPI FreeProcInstance(WNDPROCFN) {}
void WINAPI FreeProcInstance(DLGPROCFN) {}
void WINAPI FreeProcInstance(TIMERPROCFN) {}
void WINAPI FreeProcInstance(HOOKPROCFN) {}
void WINAPI FreeProcInstance(WNDENUMPROCFN) {}
