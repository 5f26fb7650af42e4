// The disk mail file scanner: sums the sizes of the files that match the scan path, and reads them
// into the header list.
#pragma once

#include <windows.h>

struct SeenFile {
    char name[13];
    DWORD size;
};

#define SEEN_CAPACITY 100

extern SeenFile* currentFiles;  // SEEN_CAPACITY records
extern SeenFile* previousFiles; // SEEN_CAPACITY records, sorted by name with lstrcmp
extern int16_t previousCount;
extern DWORD newestStamp; // DOS date << 16 | DOS time

DWORD MailFilesTotalSize();
int ScanMailFiles();
void ForgetSeenFiles();
