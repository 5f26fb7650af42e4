// The WAVBase: associations between a text found in a sender line and a sound file, kept sorted
// so that the longer of two texts that begin alike is tried first, stored in the "WAVBase"
// section of an INI file, and copied to a temporary backup while a dialog edits it.
#pragma once

#include <windows.h>

#include <vector>

struct WAVBaseEntry {
    char match[60]; // never contains "#"
    char soundFile[127];
};

struct WAVBASE {
    // In descending order of lstrcmpi of `match`; of two texts where one begins with the other,
    // the longer comes first. This is the order of matching and of the WAVBase dialog's list.
    std::vector<WAVBaseEntry> entries;
    int16_t entryCount;
};

extern WAVBASE WAVBase;
// Set when an entry is added, deleted or given a new sound file.
extern WORD WAVBaseChanged;

// Replaces the table by the "WAVBase" section of `file`: 0, or -1 after an allocation failure
// (the table is then empty). A file that does not exist leaves the table as it was and answers 0.
int LoadWAVBase(LPCSTR file);
// Replaces the "WAVBase" section of `file` by the table: 0, or -1 after "Error saving WAVBase".
int SaveWAVBase(LPCSTR file);
// Index of the first entry, in table order, whose match text occurs in `text` (letters A to Z
// compared as small letters), or -1.
int MatchSound(LPCSTR text);
// The sound file of an entry; empty for an index that names no entry.
LPCSTR WAVBaseSoundFile(int index);
// Adds an entry (match at most 59 characters, sound file at most 126) and sorts the table; FALSE
// when nothing could be added.
BOOL AddWAVBaseEntry(LPCSTR match, LPCSTR soundFile);
// Removes an entry; the others keep their order.
void DeleteWAVBaseEntry(int index);
// Gives an entry a new sound file (at most 126 characters); FALSE for an index that names no
// entry.
BOOL ReplaceWAVBaseSound(int index, LPCSTR soundFile);
// Writes the whole table to a new temporary file and puts its name into `name` (`size` bytes);
// FALSE, after "Can't create temporary file for WAVBase", when no name can be had. The caller
// must restore or drop the backup.
BOOL MakeWAVBaseBackup(LPSTR name, int size);
// Loads the table from the backup, then deletes the file.
void RestoreWAVBaseBackup(LPCSTR name);
// Deletes the backup file.
void DropWAVBaseBackup(LPCSTR name);
// Releases every entry and the table.
void FreeWAVBase();
