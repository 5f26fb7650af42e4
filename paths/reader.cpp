// The mail reader's start and watch. The reader command is the user's setting, a program name with
// arguments that may hold one "%s" for the scan path. While the reader that the program started
// runs it is watched, through the task-exit notification or, when its task is known only by its
// module, by looking for it in the task list; a request meanwhile activates its windows instead of
// starting a second copy. The notification runs inside the system's handling of another task's
// end, so it only posts a message; the main window changes the state.
#include "paths/reader.h"

#include "common/errorbox.h"
#include "common/pollstate.h"
#include "common/program.h"
#include "common/programcalls.h"
#include "common/settings.h"
#include "sources/netware.h"

#include <cstring>

LPFNNOTIFYCALLBACK NotifyThunk = nullptr;
WNDENUMPROCFN ActivateWindowThunk = nullptr;

namespace {

// The command line actually run holds at most this many characters.
const size_t CommandMax = 255;

// The reader command with its first "%s" replaced by the scan path, cut to CommandMax. The command
// is never used as a format: any other "%" stays as written (the reader check refuses them).
void BuildCommand(LPSTR command, LPCSTR reader, LPCSTR scanPath) {
    size_t length = 0;
    auto append = [&](LPCSTR text, size_t count) {
        size_t room = CommandMax - length;
        if (count > room) count = room;
        std::memcpy(command + length, text, count);
        length += count;
    };
    LPCSTR placeholder = std::strstr(reader, "%s");
    if (placeholder == nullptr) {
        append(reader, std::strlen(reader));
    } else {
        append(reader, static_cast<size_t>(placeholder - reader));
        append(scanPath, std::strlen(scanPath));
        append(placeholder + 2, std::strlen(placeholder + 2));
    }
    command[length] = 0;
}

} // namespace

void StartMailReader() {
    if (ReaderWatched) {
        // Nothing is started while the watched reader runs; its windows come to the front.
        if (ReaderTask != 0) EnumTaskWindows(ReaderTask, ActivateWindowThunk, 0);
        return;
    }
    if (Settings.MailReaderExpanded[0] == 0) return;
    // With the polls paused for the reader, it waits for a busy poll to end; otherwise it starts
    // even in the middle of one.
    if (Settings.SuspendPoll && PollBusy()) {
        if (PollWaitDialog == 0) Program.OpenPollWait();
        if (DeferredRequest == RequestNone) DeferredRequest = RequestReader;
        return;
    }
    char command[CommandMax + 1];
    BuildCommand(command, Settings.MailReaderExpanded, ScanPath != nullptr ? ScanPath : "");
    UINT result = WinExec(command, SW_SHOWNORMAL);
    if (result < 32) {
        ErrorBox("Can't start mail reader");
        return;
    }
    ReaderTask = FindReaderTask(static_cast<HINSTANCE>(result));
    // A reader whose task cannot be found, or whose end cannot be notified, runs unwatched.
    if (ReaderTask == 0) return;
    if (ReaderTaskPolled)
        ReaderWatched = 1;
    else if (NotifyRegister(0, NotifyThunk, NF_NORMAL))
        ReaderWatched = 1;
}

HTASK FindReaderTask(HINSTANCE instance) {
    TASKENTRY entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = TaskFirst(&entry); more; more = TaskNext(&entry)) {
        if (entry.hInst == instance) {
            ReaderTaskPolled = 0;
            return entry.hTask;
        }
        if (entry.hModule == instance) {
            ReaderTaskPolled = 1;
            return entry.hTask;
        }
    }
    return 0;
}

BOOL CALLBACK NOTIFYPROC(WORD id, DWORD data) {
    // The ending task is the current one while its end is notified.
    if (id == NFY_EXITTASK && GetCurrentTask() == ReaderTask)
        PostMessage(MainWindow, WM_USER, 1, 0);
    // Other callbacks see the notification too.
    return 0;
}

BOOL CALLBACK ACTIVATEWINDOWPROC(HWND window, LPARAM data) {
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    else
        BringWindowToTop(window);
    return 1;
}
