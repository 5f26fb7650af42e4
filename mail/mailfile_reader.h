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

// The reader's own read buffer: a mailbox is read in blocks this large, and its lines are found
// in the block, so that a large mailbox reads at the speed of memory.
#define MAIL_READ_SIZE (128 * 1024)

// What the reader knows of the file it reads.
struct MAILFILE {
    DOSFILE* stream; // opened in binary mode; the reader reads it as text (below)
    DWORD stamp;     // DOS date << 16 | DOS time: the sort key of its messages
    BOOL changed;    // the stamp is newer than every file seen by the completed scans
    BOOL seenBefore; // the last completed scan recorded this file's name
    DWORD seenSize;  // and this size
    // The read buffer: the unread bytes are buffer[begin, end), buffer[0] lies at file position
    // `offset`; `ended` once the file has no more bytes or a Ctrl-Z ended its text. The byte
    // before `begin` is kept when there is one: it tells whether a line begins at `begin`.
    LPSTR buffer;
    DWORD begin;
    DWORD end;
    long offset;
    BOOL ended;
};

// Readies `file` to read `stream` from its start through the reader's buffer. The file is read
// as a text stream: CR LF reads as LF (a lone CR stays) and a Ctrl-Z ends it.
void BeginReading(MAILFILE* file, DOSFILE* stream);

// The position in the file's bytes of the next character to read.
long ReadPosition(const MAILFILE* file);

// The format that a first line announces, in the order "From ", separator, single message,
// header only; FormatUnknown when none fits.
int MailFormat(LPCSTR firstLine);

// Reads the next piece of a line into `buffer` (at most size - 1 characters and a terminator);
// FALSE at the end of the stream.
BOOL ReadLinePiece(LPSTR buffer, int size, MAILFILE* file);

// Joins the continuation lines of the header in `line` (a LINE_BUFFER_SIZE buffer) to it, with
// one space between the parts. TRUE when a white continuation line ended the header.
BOOL JoinContinuationLines(LPSTR line, MAILFILE* file);

// Reads the messages of a file whose first line is already in `line` (a LINE_BUFFER_SIZE
// buffer), from that line on, into the header list. `ordinal` is the running ordinal of the scan:
// the last message kept so far, -1 before the first.
void ReadMailFile(MAILFILE* file, int format, LPSTR line, long* ordinal);

// The records that ReadMailFile makes get their sender and subject later: their joined lines wait
// until the scan has read its last file, and only those of the records still in the header
// list's ring are decoded. HandOverReadText gives them to SetFrom and SetSubject; a scan calls it
// once, after its last file. ForgetReadText drops them; a scan begins with it, so that nothing of
// a scan that failed reaches the records of the next.
void HandOverReadText();
void ForgetReadText();
