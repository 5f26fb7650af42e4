// The header list: the ring of records a poll fills, the sort that publishes it, and the turning
// of raw "From:" and "Subject:" lines into the text the header view shows.
//
// A dropped message must leave no trace, even when a poll keeps more than 100 messages. Sources
// prepare a record with NewEntry before they know whether the message stays, and they drop it
// only by handing its ring position to the next message (or by not counting it in FinishPoll).
// With 100 messages kept, the 101st message's NewEntry lands on the slot of message 0; were that
// message then dropped, message 0 would be lost although only 100 were kept. So NewEntry keeps a
// copy of the record it is about to overwrite, together with the slot's position:
// - the next NewEntry on the same position means the prepared message was dropped: the copy is put
//   back first, and the slot is prepared again from the state it had before;
// - the next NewEntry on another position means it was kept: it counts, and the new slot's record
//   is copied aside in turn;
// - FinishPoll (n) learns the fate of the last prepared message from n: every message confirmed by
//   a later one has been counted, so n not above that count means the last one was dropped and its
//   slot gets its copy back.
// The sources hand positions in ring order (the next is the same after a drop, one further after a
// kept message), so the two cases never mix up; the copy is one record, nothing is allocated.
#include "mail/headerlist.h"

#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/decode.h"
#include "mail/scanner.h"
#include "sound/wavbase.h"

#include <algorithm>
#include <cstring>

HEADERLIST HeaderList = {nullptr, nullptr, 0, 0, 0};

namespace {

HeaderEntry Displaced;     // the record that the prepared message overwrote
int PreparedPosition = -1; // where the prepared message lies, -1 when none
int ConfirmedCount = 0;    // messages of this poll known to stay

void ForgetPrepared() {
    PreparedPosition = -1;
    ConfirmedCount = 0;
}

// FinishPoll's order: sort key, then ordinal, both ascending, or both descending under
// ReverseSort. Ordinals within one poll are distinct, so the order is fully determined.
bool ComesBefore(const HeaderEntry& a, const HeaderEntry& b) {
    if (Settings.ReverseSort) {
        if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
        return a.ordinal > b.ordinal;
    }
    if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
    return a.ordinal < b.ordinal;
}

void SortEntries(HeaderEntry* entries, int count) {
    std::sort(entries, entries + count, ComesBefore);
}

// Cuts trailing white space off the line; the walk back stops at its start.
void CutTrailingSpace(LPSTR line) {
    size_t length = std::strlen(line);
    while (length > 0 && IsHeaderSpace(line[length - 1])) line[--length] = '\0';
}

// The value of a header line: the text after its name (`nameLength` characters with the colon),
// with leading white space skipped. A line shorter than its name has an empty value.
LPSTR HeaderValue(LPSTR line, size_t nameLength) {
    LPSTR value = line + std::min(nameLength, std::strlen(line));
    while (IsHeaderSpace(*value)) ++value;
    return value;
}

// The first 50 characters of a source's text, or the placeholder when the source has none.
void CopyText(LPSTR field, int size, LPCSTR text, LPCSTR missing) {
    lstrcpyn(field, text != nullptr ? text : missing, size);
}

} // namespace

HeaderEntry* NewEntry(int position, int16_t ordinal, DWORD sortKey) {
    position = ((position % HEADER_CAPACITY) + HEADER_CAPACITY) % HEADER_CAPACITY;
    HeaderEntry* entry = &HeaderList.work[position];
    if (position == PreparedPosition) {
        *entry = Displaced;
    } else {
        if (PreparedPosition >= 0) ++ConfirmedCount;
        Displaced = *entry;
        PreparedPosition = position;
    }
    entry->ordinal = ordinal;
    entry->sortKey = sortKey;
    // A message without a sender line never reaches SetFrom; left as it was, the slot would keep
    // the sound of whatever message held it in an earlier poll. "Not new" plays nothing.
    entry->soundIndex = -2;
    lstrcpy(entry->from, "<no from>");
    lstrcpy(entry->subject, "<no subject>");
    return entry;
}

void SetFrom(HeaderEntry* entry, LPSTR line, BOOL isNew) {
    CutTrailingSpace(line);
    LPSTR value = HeaderValue(line, 5);
    // The WAVBase sees the raw value: an address inside angle brackets or an encoded name can be
    // what the user's association looks for.
    if (Settings.SoundOption == SoundWAVBase)
        entry->soundIndex = isNew ? static_cast<int16_t>(MatchSound(value)) : -2;
    DisplayName(value, entry->from, 50);
}

void SetSubject(HeaderEntry* entry, LPSTR line) {
    CutTrailingSpace(line);
    DecodeHeaderText(entry->subject, HeaderValue(line, 8), 50);
}

void SetFromText(HeaderEntry* entry, LPCSTR text) {
    CopyText(entry->from, sizeof(entry->from), text, "<no from>");
}

void SetSubjectText(HeaderEntry* entry, LPCSTR text) {
    CopyText(entry->subject, sizeof(entry->subject), text, "<no subject>");
}

void FinishPoll(int n) {
    if (PreparedPosition >= 0 && n <= ConfirmedCount) HeaderList.work[PreparedPosition] = Displaced;
    ForgetPrepared();

    // total is 16 bits wide; a mailbox of more messages shows the largest count it holds rather
    // than a negative one.
    HeaderList.total = static_cast<int16_t>(std::min(n, 32767));
    HeaderList.count = static_cast<int16_t>(std::min(n, HEADER_CAPACITY));
    SortEntries(HeaderList.work, HeaderList.count);
    std::swap(HeaderList.shown, HeaderList.work);
    HeaderList.layoutChanged = 1;
}

void ResetMailState() {
    ForgetPrepared();
    HeaderList.count = 0;
    HeaderList.total = 0;
    HeaderList.layoutChanged = 1;
    ForgetSeenFiles();
    MailPresent = 0;
    MailStamp = 0;
    PollCountdown = 0;
}

void ClearShown() {
    HeaderList.count = 0;
    HeaderList.total = 0;
}

void ResortShown() {
    SortEntries(HeaderList.shown, HeaderList.count);
    HeaderList.layoutChanged = 1;
}
