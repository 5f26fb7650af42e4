// The disk mail file scanner. It serves the disk file source and the PMail/NetWare source: the
// cheap size sum that tells the poll driver when something changed, and the scan that reads every
// matching file into the header list. Between scans it remembers which files it saw, and how
// large they were, so that only messages added since the last scan count as new.
#include "mail/scanner.h"

#include "common/errorbox.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "mail/mailfile_reader.h"
#include "sources/netware.h"

#include <dos.h>

#include <cstdio>
#include <cstring>

SeenFile* currentFiles = nullptr;
SeenFile* previousFiles = nullptr;
int16_t previousCount = 0;
DWORD newestStamp = 0;

namespace {

// Only normal files match: no directories, hidden or system files.
const unsigned MatchAttributes = _A_NORMAL;

LPCSTR ScanPattern() {
    return ScanPath != nullptr ? ScanPath : "";
}

// PMail marks a new-mail file as read by a leading "!".
BOOL IsReadMailFile(const find_t* found) {
    return Settings.UnreadOnly && found->name[0] == '!' && std::strstr(found->name, ".CNM");
}

DWORD StampOf(const find_t* found) {
    return (static_cast<DWORD>(found->wr_date) << 16) | found->wr_time;
}

// The full name of a match: the scan path up to its last backslash or colon, then the name.
void FullFileName(LPSTR buffer, int size, const find_t* found) {
    LPCSTR path = ScanPattern();
    int prefix = 0;
    for (int i = 0; path[i] != '\0'; ++i)
        if (path[i] == '\\' || path[i] == ':') prefix = i + 1;
    std::snprintf(buffer, static_cast<size_t>(size), "%.*s%s", prefix, path, found->name);
}

// The record of `name` among the files of the last completed scan, or null.
const SeenFile* FindSeenFile(LPCSTR name) {
    int low = 0, high = previousCount - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = lstrcmp(name, previousFiles[middle].name);
        if (order == 0) return &previousFiles[middle];
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

void SortSeenFiles(SeenFile* files, int count) {
    for (int i = 1; i < count; ++i) {
        SeenFile file = files[i];
        int j = i;
        for (; j > 0 && lstrcmp(files[j - 1].name, file.name) > 0; --j) files[j] = files[j - 1];
        files[j] = file;
    }
}

// Ordinals are 16 bits wide. When a scan counted more messages than that holds, the kept records
// (the last 100) are numbered afresh in reading order, so that they still sort as they were read.
void RenumberKeptEntries(long messages) {
    if (messages <= 32767) return;
    long first = messages - HEADER_CAPACITY;
    for (long m = first; m < messages; ++m)
        HeaderList.work[m % HEADER_CAPACITY].ordinal = static_cast<int16_t>(m - first);
}

void EndScan() {
    ScanBusy = 0;
    EnablePollNow(TRUE);
}

int FailScan() {
    ResetMailState();
    EndScan();
    return -1;
}

} // namespace

DWORD MailFilesTotalSize() {
    find_t found;
    DWORD total = 0;
    for (unsigned rc = _dos_findfirst(ScanPattern(), MatchAttributes, &found); rc == 0;
         rc = _dos_findnext(&found))
        if (!IsReadMailFile(&found)) total += found.size;
    return total;
}

int ScanMailFiles() {
    if (ScanBusy) return 0;
    EnablePollNow(FALSE);
    ScanBusy = 1;

    find_t found;
    unsigned rc = _dos_findfirst(ScanPattern(), MatchAttributes, &found);
    if (rc != 0) return FailScan();

    SetNoMailCommand();
    ForgetReadText();
    DWORD runningStamp = newestStamp;
    long ordinal = -1;
    long fileCount = 0;
    char line[LINE_BUFFER_SIZE];
    char fullName[160];

    for (; rc == 0; rc = _dos_findnext(&found)) {
        if (DeferredRequest == RequestClose) break;
        if (IsReadMailFile(&found)) continue;

        SeenFile* seen = &currentFiles[fileCount % SEEN_CAPACITY];
        lstrcpyn(seen->name, found.name, sizeof seen->name);
        seen->size = found.size;
        ++fileCount;

        FullFileName(fullName, sizeof fullName, &found);
        MAILFILE file;
        DOSFILE* stream = _fsopen(fullName, "rb", SH_DENYNO);
        if (stream == nullptr) {
            ErrorBox("Can't open mail file");
            return FailScan();
        }
        BeginReading(&file, stream);
        file.stamp = StampOf(&found);
        file.changed = file.stamp > newestStamp;
        const SeenFile* before = FindSeenFile(found.name);
        file.seenBefore = before != nullptr;
        file.seenSize = before != nullptr ? before->size : 0;
        if (file.stamp > runningStamp) runningStamp = file.stamp;

        if (ReadLinePiece(line, sizeof line, &file)) {
            int format = MailFormat(line);
            if (format == FormatUnknown)
                ErrorBox("Unknown mail format");
            else
                ReadMailFile(&file, format, line, &ordinal);
        }
        _fclose(file.stream);
    }

    HandOverReadText();
    newestStamp = runningStamp;
    RenumberKeptEntries(ordinal + 1);
    FinishPoll(static_cast<int>(ordinal + 1));
    SeenFile* swap = previousFiles;
    previousFiles = currentFiles;
    currentFiles = swap;
    previousCount = static_cast<int16_t>(fileCount < SEEN_CAPACITY ? fileCount : SEEN_CAPACITY);
    SortSeenFiles(previousFiles, previousCount);
    EndScan();
    return 0;
}

void ForgetSeenFiles() {
    previousCount = 0;
}
