// The header list: one sender and subject line pair for each waiting message of the last completed
// poll. A poll fills the work array through NewEntry and the Set calls and publishes it with
// FinishPoll, which sorts it and trades it with the shown array.
#pragma once

#include <windows.h>

struct HeaderEntry {
    int16_t ordinal;
    DWORD sortKey;
    int16_t soundIndex;
    char from[51];
    char subject[51];
};

#define HEADER_CAPACITY 100

struct HEADERLIST {
    HeaderEntry* shown; // HEADER_CAPACITY records, the sorted result of the last completed poll
    HeaderEntry* work;  // HEADER_CAPACITY records, filled by the poll in progress
    int16_t count;
    int16_t total;
    WORD layoutChanged;
};

extern HEADERLIST HeaderList;

// Prepares the work record at `position` (the ring position of the message: the number of
// messages kept before it, mod HEADER_CAPACITY) with "<no from>" and "<no subject>" and soundIndex
// -2 (no sound until SetFrom decides). A message is dropped by preparing the next one at the same
// position, or by leaving it out of FinishPoll's count; it then leaves no trace, also when the poll
// keeps more than HEADER_CAPACITY messages. A source that can drop messages prepares its records
// here rather than writing into `work` itself, which would overwrite a kept message.
HeaderEntry* NewEntry(int position, int16_t ordinal, DWORD sortKey);
// `line` is a whole "From:" or "Subject:" line, continuations joined; it is changed in place.
// Under the WAVBase sound option SetFrom also sets soundIndex: -2 when not `isNew`, else the
// WAVBase match of the raw value.
void SetFrom(HeaderEntry* entry, LPSTR line, BOOL isNew);
void SetSubject(HeaderEntry* entry, LPSTR line);
// The first 50 characters of a source's own text, unchanged; a null text gives the placeholder.
void SetFromText(HeaderEntry* entry, LPCSTR text);
void SetSubjectText(HeaderEntry* entry, LPCSTR text);
// Publishes a poll that kept `n` messages: total n, count at most HEADER_CAPACITY, sorted by
// sortKey then ordinal (both reversed under Settings.ReverseSort), work and shown exchanged,
// layoutChanged set.
void FinishPoll(int n);
// Empties the list, forgets the seen mail files and the mail state, and makes the next tick poll.
void ResetMailState();
// count and total 0, nothing else.
void ClearShown();
// Sorts the shown records again under the current Settings.ReverseSort.
void ResortShown();
// The display name of a sender value, decoded and cut to `limit` characters (`name` holds
// limit + 1 bytes); `value` is worked on in place.
void DisplayName(LPSTR value, LPSTR name, int limit);
