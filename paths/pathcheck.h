// Completion of relative paths and the checks of the mail file, the mail reader and sound files.
// Each check shows its own message with ErrorBox when it fails.
#pragma once

#include <windows.h>

// Capacity of a completed path, in characters.
#define COMPLETE_MAX 127

// The full form of `path`: a path on a drive's root, a network server path ("\\SERVER...") and a
// NetWare volume path ("...SYS:...") as they are; "D:NAME" in drive D's current directory;
// "\NAME" on the current drive; anything else in `defaultDir`. The result lives in a buffer of
// this module until the next completion.
LPSTR CompletePath(LPCSTR path, LPCSTR defaultDir);
// TRUE when the last completion did not fit COMPLETE_MAX characters and was cut.
extern BOOL CompletePathCut;

// Whether the directory that would hold `path` exists; a doubled backslash after the first
// character fails.
BOOL CheckParentDirectory(LPCSTR path);

// The checks of expanded settings.
BOOL CheckMailFile(LPCSTR text);
BOOL CheckMailReader(LPCSTR text);
BOOL CheckSoundFile(LPCSTR text);
