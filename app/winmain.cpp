// The program's entry point: checks the platform, allocates the fixed buffers, finds and reads the
// configuration file.
#include <windows.h>

#include "app/buffers.h"
#include "app/errorbox.h"
#include "app/settings.h"
#include "app/winmain.h"

#include <cstring>

HINSTANCE ProgramInstance = 0;
char HelpFile[128] = "";

namespace {

// HelpFile is the program file's own path with its file part replaced by "POSTLET.HLP".
void SetHelpFile(HINSTANCE instance) {
    char path[128] = "";
    GetModuleFileName(instance, path, sizeof path);
    char* filePart = std::strrchr(path, '\\');
    filePart = filePart != nullptr ? filePart + 1 : path;
    size_t room = sizeof path - static_cast<size_t>(filePart - path);
    lstrcpyn(filePart, "POSTLET.HLP", static_cast<int>(room));
    lstrcpy(HelpFile, path);
}

} // namespace

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) * 100 + HIBYTE(LOWORD(version)) < 310) {
        ErrorBox("Windows 3.1 or above required");
        return 1;
    }

    switch (AllocateBuffers()) {
    case SocketBufferFailed: ErrorBox("Socket buffer allocation failure"); return 1;
    case BufferAllocFailed: ErrorBox("Buffer handle allocation failure"); return 1;
    case BufferLockFailed: ErrorBox("Buffer handle lock failure"); return 1;
    default: break;
    }

    ProgramInstance = instance;
    SetHelpFile(instance);

    GetCurrentDir();
    if (!ResolveConfigFile(commandLine)) {
        FreeBuffers();
        return 0;
    }
    LoadSettings();

    // FIXME: the window class, the main window, the poll timer and the message loop come with the
    // window system; until then the program ends once its configuration is read.
    FreeBuffers();
    return 0;
}
