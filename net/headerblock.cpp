// Header block parsing. The block is outside bytes (a server's answer): every read is checked
// against its length, lines are cut at 255 characters, and a NUL byte in the block simply ends
// the text of its line.
#include "net/headerblock.h"

#include "common/settings.h"
#include "net/headerbuffer.h"

#include <cstring>

namespace {

const int LineLimit = HEADER_LINE_SIZE - 1;

BOOL IsDigit(char c) {
    return c >= '0' && c <= '9';
}
BOOL IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Appends the bytes from *position up to the next CR or LF, the end of the block or the line
// limit to the line of `used` characters, then skips the CR and LF bytes that follow.
int AppendLine(LPSTR line, int used, LPCSTR block, DWORD length, DWORD* position) {
    DWORD at = *position;
    while (at < length && used < LineLimit && block[at] != '\r' && block[at] != '\n')
        line[used++] = block[at++];
    line[used] = 0;
    while (at < length && (block[at] == '\r' || block[at] == '\n')) ++at;
    *position = at;
    return used;
}

// The decimal number of the digits at *text (none give 0); *text moves past them. The value is
// taken modulo 2^32, so an endless row of digits cannot overflow.
DWORD ReadNumber(LPCSTR* text) {
    DWORD value = 0;
    LPCSTR p = *text;
    while (IsDigit(*p)) value = value * 10 + static_cast<DWORD>(*p++ - '0');
    *text = p;
    return value;
}

LPCSTR SkipToDigit(LPCSTR p) {
    while (*p != 0 && !IsDigit(*p)) ++p;
    return p;
}

BOOL StartsWith(LPCSTR line, LPCSTR name) {
    return std::strncmp(line, name, std::strlen(name)) == 0;
}

const char* const MonthNames[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};

} // namespace

int CompareMailDate(const MailDate* a, const MailDate* b) {
    if (a->year != b->year) return a->year > b->year ? 1 : -1;
    if (a->month != b->month) return a->month > b->month ? 1 : -1;
    if (a->day != b->day) return a->day > b->day ? 1 : -1;
    return 0;
}

int CompareMailTime(const MailTime* a, const MailTime* b) {
    if (a->hour != b->hour) return a->hour > b->hour ? 1 : -1;
    if (a->minute != b->minute) return a->minute > b->minute ? 1 : -1;
    if (a->second != b->second) return a->second > b->second ? 1 : -1;
    return 0;
}

int CompareMailDateTime(const MailDateTime* a, const MailDateTime* b) {
    int byDate = CompareMailDate(&a->date, &b->date);
    return byDate != 0 ? byDate : CompareMailTime(&a->time, &b->time);
}

int CopyHeaderLine(LPSTR line, LPCSTR block, DWORD length, DWORD* position) {
    return AppendLine(line, 0, block, length, position);
}

int JoinContinuationLines(LPSTR line, int used, LPCSTR block, DWORD length, DWORD* position) {
    while (*position < length && used < LineLimit &&
           (block[*position] == ' ' || block[*position] == '\t')) {
        while (*position < length && (block[*position] == ' ' || block[*position] == '\t'))
            ++*position;
        line[used++] = ' ';
        used = AppendLine(line, used, block, length, position);
    }
    return used;
}

BOOL ParseReceivedDate(LPCSTR line, MailDateTime* when) {
    if (std::strlen(line) < 9) return FALSE;
    LPCSTR p = std::strchr(line + 9, ';');
    if (p == nullptr) return FALSE;

    p = SkipToDigit(p);
    if (*p == 0) return FALSE;
    MailDateTime found = {};
    found.date.day = static_cast<BYTE>(ReadNumber(&p));

    while (*p != 0 && !IsLetter(*p)) ++p;
    if (*p == 0) return FALSE;
    int month = 0;
    for (int m = 0; m < 12 && month == 0; ++m) {
        const char* name = MonthNames[m];
        // The comparison stops at the line's end, since no month name holds a NUL.
        if (LowerAscii(p[0]) == name[0] && LowerAscii(p[1]) == name[1] &&
            LowerAscii(p[2]) == name[2])
            month = m + 1;
    }
    if (month == 0) return FALSE;
    found.date.month = static_cast<BYTE>(month);

    p = SkipToDigit(p);
    if (*p == 0) return FALSE;
    LPCSTR yearStart = p;
    int year = static_cast<int16_t>(ReadNumber(&p));
    if (year < 70)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    found.date.year = static_cast<int16_t>(year);
    // Two characters on from the year's start and then past its digits, so that two and four
    // digits are both passed.
    p = yearStart;
    for (int i = 0; i < 2 && *p != 0; ++i) ++p;
    while (IsDigit(*p)) ++p;

    p = SkipToDigit(p);
    if (*p == 0) return FALSE;
    found.time.hour = static_cast<BYTE>(ReadNumber(&p));
    p = std::strchr(p, ':');
    if (p == nullptr) return FALSE;
    ++p;
    found.time.minute = static_cast<BYTE>(ReadNumber(&p));
    found.time.second = 0;
    p = std::strchr(p, ':');
    if (p != nullptr) {
        ++p;
        found.time.second = static_cast<BYTE>(ReadNumber(&p));
    }
    *when = found;
    return TRUE;
}

BOOL ParseHeaderBytes(HeaderEntry* entry, LPCSTR block, DWORD length,
                      const MailDateTime* newestSeen, MailDateTime* newestNow) {
    lstrcpy(entry->from, "<no from>");
    lstrcpy(entry->subject, "<no subject>");
    BOOL isNew = FALSE;
    BOOL receivedSeen = FALSE, fromSeen = FALSE, subjectSeen = FALSE, statusSeen = FALSE;
    char line[HEADER_LINE_SIZE];
    DWORD position = 0;
    while (position < length) {
        int used = CopyHeaderLine(line, block, length, &position);
        if (!receivedSeen && StartsWith(line, "Received:")) {
            JoinContinuationLines(line, used, block, length, &position);
            MailDateTime when;
            if (ParseReceivedDate(line, &when) && CompareMailDateTime(&when, newestSeen) > 0) {
                isNew = TRUE;
                if (CompareMailDateTime(&when, newestNow) > 0) *newestNow = when;
            }
            receivedSeen = TRUE;
        } else if (!fromSeen && StartsWith(line, "From:")) {
            JoinContinuationLines(line, used, block, length, &position);
            SetFrom(entry, line, isNew);
            fromSeen = TRUE;
        } else if (!subjectSeen && StartsWith(line, "Subject:")) {
            JoinContinuationLines(line, used, block, length, &position);
            SetSubject(entry, line);
            subjectSeen = TRUE;
        } else if (Settings.UnreadOnly && !statusSeen && StartsWith(line, "Status:")) {
            if (std::strchr(line + 7, 'R') != nullptr) return FALSE;
            statusSeen = TRUE;
        }
        if (fromSeen && subjectSeen && (statusSeen || !Settings.UnreadOnly)) break;
    }
    return TRUE;
}

BOOL ParseHeaderBlock(int entryIndex, const MailDateTime* newestSeen, MailDateTime* newestNow) {
    HeaderEntry* entry = &HeaderList.work[entryIndex % HEADER_CAPACITY];
    if (HeaderBlock.start == nullptr) {
        return ParseHeaderBytes(entry, "", 0, newestSeen, newestNow);
    }
    return ParseHeaderBytes(entry, HeaderBlock.start, HeaderBlock.length, newestSeen, newestNow);
}
