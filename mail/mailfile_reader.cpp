// Reading one mail file: its format, the lines where its messages begin, and each message's
// "From:", "Subject:" and "Status:" lines, which go into the header list's work array.
//
// Lines arrive in pieces of at most 255 characters; the rest of a longer line is read as a line
// of its own. The message queue is pumped once per line, so the program stays responsive while a
// large mailbox is read, and a pending close ends the reading after the current line.
#include "mail/mailfile_reader.h"

#include "common/msgpump.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/decode.h"
#include "mail/headerlist.h"

#include <algorithm>
#include <cstring>

namespace {

const char Separator[] = "\x01\x01\x01\x01";
const char CtrlZ = '\x1A';

char ReadBuffer[MAIL_READ_SIZE];

// The index of the first `c` in the buffer at or after `from`, or `end`.
DWORD FindByte(const MAILFILE* file, DWORD from, char c) {
    const void* found = std::memchr(file->buffer + from, c, file->end - from);
    return found != nullptr ? static_cast<DWORD>(static_cast<LPCSTR>(found) - file->buffer)
                            : file->end;
}

// Brings nextCR and nextCtrlZ up to `begin` once it has passed them.
void FindSpecials(MAILFILE* file) {
    if (file->nextCR < file->begin) file->nextCR = FindByte(file, file->begin, '\r');
    if (file->nextCtrlZ < file->begin) file->nextCtrlZ = FindByte(file, file->begin, CtrlZ);
}

// Moves the unread bytes to the front of the buffer and reads more behind them; FALSE when no
// byte was added.
BOOL FillBuffer(MAILFILE* file) {
    if (file->ended) return FALSE;
    DWORD kept = file->end - file->begin;
    if (kept > 0 && file->begin > 0) std::memmove(file->buffer, file->buffer + file->begin, kept);
    file->offset += static_cast<long>(file->begin);
    file->begin = 0;
    file->end = kept;
    size_t got = _fread(file->buffer + kept, 1, MAIL_READ_SIZE - kept, file->stream);
    file->end += static_cast<DWORD>(got);
    if (got == 0) file->ended = TRUE;
    file->nextCR = FindByte(file, 0, '\r');
    file->nextCtrlZ = FindByte(file, 0, CtrlZ);
    return got > 0;
}

// The next character as a text stream reads it, or DOS_EOF; `take` consumes it.
int NextChar(MAILFILE* file, BOOL take) {
    if (file->begin == file->end && !FillBuffer(file)) return DOS_EOF;
    char c = file->buffer[file->begin];
    if (c == CtrlZ) {
        // The end of the text: nothing behind it is read.
        file->ended = TRUE;
        file->end = file->begin;
        file->nextCR = file->nextCtrlZ = file->end;
        return DOS_EOF;
    }
    DWORD length = 1;
    if (c == '\r') {
        if (file->begin + 1 == file->end) FillBuffer(file);
        if (file->begin + 1 < file->end && file->buffer[file->begin + 1] == '\n') {
            c = '\n';
            length = 2;
        }
    }
    if (take) {
        file->begin += length;
        FindSpecials(file);
    }
    return static_cast<unsigned char>(c);
}

// Most lines differ from the prefix in their first character, so that is looked at first.
BOOL BeginsWith(LPCSTR line, LPCSTR prefix) {
    return line[0] == prefix[0] && std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

BOOL IsSeparatorLine(LPCSTR line) {
    return BeginsWith(line, Separator);
}

BOOL IsBlankLine(LPCSTR line) {
    for (; *line != '\0'; ++line)
        if (!IsHeaderSpace(*line)) return FALSE;
    return TRUE;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The state of the message being read.
struct OPENMESSAGE {
    BOOL open;          // begun and not dropped
    HeaderEntry* entry; // its record in the work array
    BOOL senderMark;
    BOOL subjectMark;
    BOOL statusMark;
};

void BeginMessage(OPENMESSAGE* message, const MAILFILE* file, long* ordinal) {
    ++*ordinal;
    int position = static_cast<int>(*ordinal % HEADER_CAPACITY);
    message->entry = NewEntry(position, static_cast<int16_t>(*ordinal), file->stamp);
    message->open = TRUE;
    message->senderMark = FALSE;
    message->subjectMark = FALSE;
    message->statusMark = FALSE;
}

// Takes the open message back: its ordinal and ring position go to the next message, and the
// header list puts back the record that the dropped message had overwritten, so that past 100
// messages a dropped one never displaces a kept one.
void DropMessage(OPENMESSAGE* message, long* ordinal) {
    message->open = FALSE;
    --*ordinal;
}

// A message is new when its file changed since the last completed scan and its sender line lies
// beyond the part of the file which that scan saw.
BOOL SenderIsNew(const MAILFILE* file) {
    if (!file->changed) return FALSE;
    if (!file->seenBefore) return TRUE;
    long position = ReadPosition(file);
    return position < 0 || static_cast<DWORD>(position) > file->seenSize;
}

// The header tests, in order; only the first that applies acts.
void ReadHeaderLine(OPENMESSAGE* message, MAILFILE* file, LPSTR line, long* ordinal) {
    if (!message->senderMark && BeginsWith(line, "From:")) {
        if (JoinContinuationLines(line, file)) message->subjectMark = TRUE;
        SetFrom(message->entry, line, SenderIsNew(file));
        message->senderMark = TRUE;
    } else if (!message->subjectMark && BeginsWith(line, "Subject:")) {
        if (JoinContinuationLines(line, file)) message->senderMark = TRUE;
        SetSubject(message->entry, line);
        message->subjectMark = TRUE;
    } else if ((!message->senderMark || !message->subjectMark) && IsBlankLine(line)) {
        message->senderMark = TRUE;
        message->subjectMark = TRUE;
    } else if (Settings.UnreadOnly && !message->statusMark && BeginsWith(line, "Status:")) {
        if (std::strchr(line + 7, 'R') != nullptr) DropMessage(message, ordinal);
        message->statusMark = TRUE;
    }
}

} // namespace

int MailFormat(LPCSTR firstLine) {
    if (BeginsWith(firstLine, "From ")) return FormatFromLines;
    if (IsSeparatorLine(firstLine)) return FormatSeparators;
    if (firstLine[0] == '\x03') return FormatSingle;
    if (UpperAscii(firstLine[0]) == 'S' && UpperAscii(firstLine[1]) == 'M' &&
        UpperAscii(firstLine[2]) == 'F')
        return FormatSingle;
    if (std::strstr(firstLine, ": ") != nullptr) return FormatHeaderOnly;
    return FormatUnknown;
}

void BeginReading(MAILFILE* file, DOSFILE* stream) {
    file->stream = stream;
    file->buffer = ReadBuffer;
    file->begin = 0;
    file->end = 0;
    file->nextCR = 0;
    file->nextCtrlZ = 0;
    file->offset = 0;
    file->ended = FALSE;
}

long ReadPosition(const MAILFILE* file) {
    return file->offset + static_cast<long>(file->begin);
}

BOOL ReadLinePiece(LPSTR buffer, int size, MAILFILE* file) {
    size_t limit = size > 0 ? static_cast<size_t>(size - 1) : 0;
    size_t n = 0;
    BOOL lineEnd = FALSE;
    while (n < limit && !lineEnd) {
        if (file->begin == file->end && !FillBuffer(file)) break;
        // A run of plain bytes up to the line feed is copied as it is; a CR or a Ctrl-Z ends
        // the run and goes through NextChar.
        LPCSTR run = file->buffer + file->begin;
        size_t take = std::min<size_t>(file->end - file->begin, limit - n);
        size_t special = std::min(file->nextCR, file->nextCtrlZ) - file->begin;
        BOOL plain = special >= take;
        if (!plain) take = special;
        const void* lf = std::memchr(run, '\n', take);
        size_t length =
            lf != nullptr ? static_cast<size_t>(static_cast<LPCSTR>(lf) - run) + 1 : take;
        std::memcpy(buffer + n, run, length);
        n += length;
        file->begin += static_cast<DWORD>(length);
        if (plain || lf != nullptr) {
            lineEnd = lf != nullptr;
            continue;
        }
        int c = NextChar(file, TRUE);
        if (c == DOS_EOF) break;
        buffer[n++] = static_cast<char>(c);
        lineEnd = c == '\n';
    }
    buffer[n] = '\0';
    if (n == 0) return FALSE;
    // A piece that filled the buffer exactly up to its line end leaves only that line end
    // behind. It is taken here: read on its own it would look like the empty line that ends a
    // header, and the rest of the header would be lost.
    if (n == limit && buffer[n - 1] != '\n' && NextChar(file, FALSE) == '\n') NextChar(file, TRUE);
    return TRUE;
}

BOOL JoinContinuationLines(LPSTR line, MAILFILE* file) {
    for (;;) {
        int c = NextChar(file, FALSE);
        if (c != ' ' && c != '\t') return FALSE;
        NextChar(file, TRUE);
        int last = static_cast<int>(std::strlen(line)) - 1;
        while (last >= 0 && IsHeaderSpace(line[last])) --last;
        // Too little room is left to join: the blank just read is lost and the rest of the
        // continuation line is read as a line of its own.
        if (last >= 252) return FALSE;
        line[last + 1] = ' ';
        LPSTR rest = line + last + 2;
        ReadLinePiece(rest, LINE_BUFFER_SIZE - (last + 2), file);
        if (IsBlankLine(rest)) {
            line[last + 1] = '\0';
            return TRUE;
        }
        LPSTR text = rest;
        while (IsHeaderSpace(*text)) ++text;
        if (text != rest) std::memmove(rest, text, std::strlen(text) + 1);
    }
}

void ReadMailFile(MAILFILE* file, int format, LPSTR line, long* ordinal) {
    OPENMESSAGE message = {};
    BOOL firstLine = TRUE;
    BOOL lastBegan = FALSE; // the line before began a message
    BOOL oneMessage = format == FormatSingle || format == FormatHeaderOnly;

    for (;;) {
        if (!firstLine && !ReadLinePiece(line, LINE_BUFFER_SIZE, file)) break;
        if (DeferredRequest == RequestClose) break;
        PumpMessages();

        BOOL begins;
        switch (format) {
        case FormatFromLines: begins = BeginsWith(line, "From "); break;
        // The closing separator of one message and the opening separator of the next are one
        // boundary.
        case FormatSeparators: begins = IsSeparatorLine(line) && !lastBegan; break;
        default: begins = firstLine; break;
        }
        firstLine = FALSE;
        lastBegan = begins;

        if (begins) BeginMessage(&message, file, ordinal);
        if (message.open) ReadHeaderLine(&message, file, line, ordinal);

        if (oneMessage && message.senderMark && message.subjectMark &&
            (!Settings.UnreadOnly || message.statusMark))
            break;
    }

    // The separator that closes the last message begins no message of its own.
    if (format == FormatSeparators && lastBegan) DropMessage(&message, ordinal);
}
