// Reading one mail file into the header list: telling its format by its first line, finding the
// lines where messages begin, and taking each message's sender, subject and status from its
// header. The directory search, the seen-file tables and publishing belong to the scanner.
#pragma once

#include <windows.h>

#include <dos.h>

// A line is read in pieces of at most 255 characters and a terminator.
#define LINE_BUFFER_SIZE 256

// Mail file formats, told by the first line.
enum {
    FormatUnknown = 0,
    FormatFromLines = 1,  // mailboxes of "From " lines
    FormatSeparators = 2, // mailboxes of 0x01 0x01 0x01 0x01 separator lines
    FormatSingle = 3,     // "SMF" or 0x03: one message
    FormatHeaderOnly = 4  // a header line (": ") first: one message
};

// What the reader knows of the file it reads.
struct MAILFILE {
    DOSFILE* stream;
    DWORD stamp;     // DOS date << 16 | DOS time: the sort key of its messages
    BOOL changed;    // the stamp is newer than every file seen by the completed scans
    BOOL seenBefore; // the last completed scan recorded this file's name
    DWORD seenSize;  // and this size
};

// The format that a first line announces, in the order "From ", separator, single message,
// header only; FormatUnknown when none fits.
int MailFormat(LPCSTR firstLine);

// Reads the next piece of a line into `buffer` (at most size - 1 characters and a terminator);
// FALSE at the end of the stream.
BOOL ReadLinePiece(LPSTR buffer, int size, DOSFILE* stream);

// Joins the continuation lines of the header in `line` (a LINE_BUFFER_SIZE buffer) to it, with
// one space between the parts. TRUE when a white continuation line ended the header.
BOOL JoinContinuationLines(LPSTR line, DOSFILE* stream);

// Reads the messages of a file whose first line is already in `line` (a LINE_BUFFER_SIZE
// buffer), from that line on, into the header list. `ordinal` is the running ordinal of the scan:
// the last message kept so far, -1 before the first.
void ReadMailFile(MAILFILE* file, int format, LPSTR line, long* ordinal);
