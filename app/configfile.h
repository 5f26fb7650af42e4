// The configuration file: choosing it from the command line, reading the Settings record from it
// and writing the setup keys and the window geometry back, with the stored forms of the colour
// list and the password.
#pragma once

#include <windows.h>

#include "common/settings.h"

// Takes the current drive and directory at start into CurrentDir.
void GetCurrentDir();
// Fills ConfigFile from the command line; FALSE after an error message (the program then ends).
BOOL ResolveConfigFile(LPCSTR commandLine);
void LoadSettings();
void SaveSettings();
// The stored form of ColorList and of the pairs (positions and sizes): reads up to `count`
// comma-separated decimal numbers as the C library's scanner reads "%d,%d" or "%lu,...": blanks
// before a number are skipped, a sign is allowed, and the list ends at the first text that does not
// fit. Values are taken modulo 2^32 (a number too large for its field wraps instead of reading
// undefined). Answers how many numbers were read; the others of `values` are untouched.
int ParseNumberList(LPCSTR text, DWORD* values, int count);
// ColorList in its stored form, "%lu,%lu,%lu,%lu,%lu" (at most 54 characters and a terminator).
void FormatColorList(LPSTR text, int size);
void SavePositions();
// The stored form of a password (at most 84 characters and a terminator) and back.
void EncodePassword(LPCSTR plain, LPSTR stored, int storedSize);
void DecodePassword(LPCSTR stored, LPSTR plain, int plainSize);
