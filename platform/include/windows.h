// The Win16 API as this platform layer provides it to the program and to the DLLs it loads.
//
// Types keep their Win16 widths: WORD, UINT, WPARAM and every handle are 16 bits, LONG, DWORD and
// LPARAM 32 bits. A parameter that Win16 declares as `int` is a C++ int here; every value that
// crosses such a parameter fits in 16 bits. "Far" pointers are ordinary pointers. The numeric
// constants are the documented values of the Windows 3.1 API.
#pragma once

#include <cstddef>
#include <cstdint>

#define FAR
#define NEAR
#define PASCAL
#define WINAPI
#define CALLBACK
#define EXPORT

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;
typedef int16_t BOOL;
typedef int32_t LONG;
typedef WORD WPARAM;
typedef LONG LPARAM;
typedef LONG LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;

typedef WORD HANDLE;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HWND;
typedef HANDLE HTASK;
typedef HANDLE HICON;
typedef HANDLE HBITMAP;

typedef intptr_t(FAR PASCAL* FARPROC)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))

// Far pointers in 32-bit values. Win16 passes far pointers (selector:offset, 32 bits) in a
// message's lParam and in LONG values: CREATESTRUCT with WM_CREATE, the text of WM_SETTEXT, the
// MSG of a message-filter hook, a window procedure in GWL_WNDPROC. A host pointer is wider, so the
// layer lends every pointer that travels so a 32-bit far-pointer value: the same pointer always
// gets the same value, and a value stays valid while fewer than 65536 other pointers have been
// lent since. Null is 0 both ways; an unknown value gives null.
LPARAM WINAPI MakeFarPointer(const void FAR* pointer);
void FAR* WINAPI ResolveFarPointer(LPARAM value);
#define POINTER_LPARAM(p) MakeFarPointer(p)
#define LPARAM_POINTER(T, l) (static_cast<T FAR*>(ResolveFarPointer(l)))

// ---- KERNEL: system information
// ------------------------------------------------------------------

#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_80x87 0x0400

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000

DWORD WINAPI GetVersion(void);
DWORD WINAPI GetWinFlags(void);
UINT WINAPI SetErrorMode(UINT mode);
DWORD WINAPI GetTickCount(void);
LPSTR WINAPI GetDOSEnvironment(void);

// ---- KERNEL: memory
// ------------------------------------------------------------------------------

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes);
void FAR* WINAPI GlobalLock(HGLOBAL mem);
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
HGLOBAL WINAPI GlobalFree(HGLOBAL mem); // null on success, the handle on failure
DWORD WINAPI GlobalSize(HGLOBAL mem);

// Conventional memory (the first megabyte, which real-mode code and DPMI's simulated interrupts
// reach) and selectors over it. GlobalDosAlloc answers the block's real-mode segment in the high
// word and a selector for it in the low word, 0 when the memory is exhausted; GlobalDosFree
// answers 0 on success. A selector made by AllocSelector (0, or any selector, as the template)
// reaches conventional memory from the base that SetSelectorBase gives it (0 when the base lies
// beyond the first megabyte), up to its limit (SetSelectorLimit, 0 on success); FreeSelector
// answers 0 on success, the selector when it was none.
DWORD WINAPI GlobalDosAlloc(DWORD bytes);
UINT WINAPI GlobalDosFree(UINT selector);
UINT WINAPI AllocSelector(UINT selector);
UINT WINAPI FreeSelector(UINT selector);
UINT WINAPI SetSelectorBase(UINT selector, DWORD base);
DWORD WINAPI GetSelectorBase(UINT selector);
UINT WINAPI SetSelectorLimit(UINT selector, DWORD limit);
DWORD WINAPI GetSelectorLimit(UINT selector);

HLOCAL WINAPI LocalAlloc(UINT flags, UINT bytes);
void NEAR* WINAPI LocalLock(HLOCAL mem);
BOOL WINAPI LocalUnlock(HLOCAL mem);
HLOCAL WINAPI LocalFree(HLOCAL mem);

// ---- KERNEL: modules and libraries
// ---------------------------------------------------------------

int WINAPI GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size);
UINT WINAPI GetSystemDirectory(LPSTR buffer, UINT size);

// LoadLibrary answers a value of 32 or below on failure: 2 when the file is not found, 11 when it
// is no library, 20 when a library it needs is missing.
HINSTANCE WINAPI LoadLibrary(LPCSTR file);
void WINAPI FreeLibrary(HINSTANCE library);
FARPROC WINAPI GetProcAddress(HINSTANCE library, LPCSTR name);
// The handle of a loaded library named by its module name ("MAPI") or its file name
// ("MAPI.DLL"), without regard to case; 0 when none is loaded. A library asks for its own handle
// so, to register its resources and make its dialogs.
HMODULE WINAPI GetModuleHandle(LPCSTR name);
#define MAKEINTRESOURCE(i) ((LPCSTR)((uintptr_t)((WORD)(i))))

// ---- KERNEL: tasks
// -------------------------------------------------------------------------------

HTASK WINAPI GetCurrentTask(void);
// Starts a program: the instance handle of its task, or an error value below 32 (2 file not
// found, 3 path not found, 8 not enough memory, 11 not a program that can run).
UINT WINAPI WinExec(LPCSTR commandLine, UINT showCommand);

// ---- KERNEL: strings
// -----------------------------------------------------------------------------

int WINAPI lstrcmp(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpi(LPCSTR a, LPCSTR b);
int WINAPI lstrlen(LPCSTR s);
LPSTR WINAPI lstrcpy(LPSTR dest, LPCSTR src);
LPSTR WINAPI lstrcpyn(LPSTR dest, LPCSTR src, int size);
LPSTR WINAPI lstrcat(LPSTR dest, LPCSTR src);
LPSTR WINAPI AnsiUpper(LPSTR s);
LPSTR WINAPI AnsiLower(LPSTR s);

// ---- KERNEL: private profiles
// --------------------------------------------------------------------

int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                   int size, LPCSTR file);
UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// ---- KERNEL: temporary files
// ---------------------------------------------------------------------

#define TF_FORCEDRIVE ((BYTE)0x80)
int WINAPI GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile);

// ---- Geometry
// ------------------------------------------------------------------------------------ Coordinates
// are 16-bit, as on Win16, so that records keep their Win16 sizes.

struct POINT {
    int16_t x, y;
};
typedef POINT* LPPOINT;

struct SIZE {
    int16_t cx, cy;
};

struct RECT {
    int16_t left, top, right, bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

#include "win16/gdi.h"
#include "win16/mmsystem.h"
#include "win16/shell.h"
#include "win16/user.h"

// ---- The program's entry point, called by the platform's start-up code
// ---------------------------

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
