// The header block parser of the network clients: turns the collected header of one message into a
// header-list record (sender, subject, read mark) and dates it by its first "Received:" line, with
// the date and time records that the clients keep for the newest message seen.
#pragma once

#include <windows.h>

#include "mail/headerlist.h"

struct MailDate {
    int16_t year;
    BYTE month;
    BYTE day;
};

struct MailTime {
    BYTE hour;
    BYTE minute;
    BYTE second;
};

// A date and its time; all zero is earlier than every parsed one.
struct MailDateTime {
    MailDate date;
    MailTime time;
};

#define HEADER_LINE_SIZE 256 // a header line holds at most 255 characters and a terminator

// 1 when a is later, -1 when earlier, 0 when equal.
int CompareMailDate(const MailDate* a, const MailDate* b);
int CompareMailTime(const MailTime* a, const MailTime* b);
// The date first, the time only for equal dates.
int CompareMailDateTime(const MailDateTime* a, const MailDateTime* b);

// Copies the line that starts at *position of the block into `line` (HEADER_LINE_SIZE bytes): up to
// the first CR or LF, the end of the block or 255 characters; then skips every CR and LF after it.
// Answers the number of characters copied.
int CopyHeaderLine(LPSTR line, LPCSTR block, DWORD length, DWORD* position);
// Appends the continuation lines that follow at *position to the line of `used` characters, each
// after one space, within the 255-character limit. Answers the new number of characters.
int JoinContinuationLines(LPSTR line, int used, LPCSTR block, DWORD length, DWORD* position);
// The date and time after the ";" of a "Received:" line; FALSE when the line gives none.
BOOL ParseReceivedDate(LPCSTR line, MailDateTime* when);

// Fills `entry` (its ordinal and sort key already set) from the header in `block`: "<no from>" and
// "<no subject>" first, then the first "From:" and "Subject:" lines. The first "Received:" line
// decides whether the message is newer than `newestSeen`, and moves `newestNow` forward. Answers
// FALSE (drop) when Settings.UnreadOnly is on and a "Status:" line marks the message read.
BOOL ParseHeaderBytes(HeaderEntry* entry, LPCSTR block, DWORD length,
                      const MailDateTime* newestSeen, MailDateTime* newestNow);
// The same over the bytes collected in the header block, for the work record at entryIndex.
BOOL ParseHeaderBlock(int entryIndex, const MailDateTime* newestSeen, MailDateTime* newestNow);
