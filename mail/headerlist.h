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

HeaderEntry* NewEntry(int position, int16_t ordinal, DWORD sortKey);
void SetFrom(HeaderEntry* entry, LPSTR line, BOOL isNew);
void SetSubject(HeaderEntry* entry, LPSTR line);
void SetFromText(HeaderEntry* entry, LPCSTR text);
void SetSubjectText(HeaderEntry* entry, LPCSTR text);
void FinishPoll(int n);
void ResetMailState();
void ClearShown();
void ResortShown();
// The display name of a sender value, decoded and cut to `limit` characters; `value` is worked on
// in place.
void DisplayName(LPSTR value, LPSTR name, int limit);
