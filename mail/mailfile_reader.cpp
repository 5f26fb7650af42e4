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

#include <cstring>

namespace {

const char Separator[] = "\x01\x01\x01\x01";

BOOL BeginsWith(LPCSTR line, LPCSTR prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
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
    long position = _ftell(file->stream);
    return position < 0 || static_cast<DWORD>(position) > file->seenSize;
}

// The header tests, in order; only the first that applies acts.
void ReadHeaderLine(OPENMESSAGE* message, const MAILFILE* file, LPSTR line, long* ordinal) {
    if (!message->senderMark && BeginsWith(line, "From:")) {
        if (JoinContinuationLines(line, file->stream)) message->subjectMark = TRUE;
        SetFrom(message->entry, line, SenderIsNew(file));
        message->senderMark = TRUE;
    } else if (!message->subjectMark && BeginsWith(line, "Subject:")) {
        if (JoinContinuationLines(line, file->stream)) message->senderMark = TRUE;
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

BOOL ReadLinePiece(LPSTR buffer, int size, DOSFILE* stream) {
    if (_fgets(buffer, size, stream) == nullptr) {
        buffer[0] = '\0';
        return FALSE;
    }
    // A piece that filled the buffer exactly up to its line end leaves only that line end
    // behind. It is taken here: read on its own it would look like the empty line that ends a
    // header, and the rest of the header would be lost.
    size_t length = std::strlen(buffer);
    if (length == static_cast<size_t>(size - 1) && buffer[length - 1] != '\n') {
        int c = _fgetc(stream);
        if (c != '\n' && c != DOS_EOF) _ungetc(c, stream);
    }
    return TRUE;
}

BOOL JoinContinuationLines(LPSTR line, DOSFILE* stream) {
    for (;;) {
        int c = _fgetc(stream);
        if (c != ' ' && c != '\t') {
            if (c != DOS_EOF) _ungetc(c, stream);
            return FALSE;
        }
        int last = static_cast<int>(std::strlen(line)) - 1;
        while (last >= 0 && IsHeaderSpace(line[last])) --last;
        // Too little room is left to join: the blank just read is lost and the rest of the
        // continuation line is read as a line of its own.
        if (last >= 252) return FALSE;
        line[last + 1] = ' ';
        LPSTR rest = line + last + 2;
        ReadLinePiece(rest, LINE_BUFFER_SIZE - (last + 2), stream);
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
        if (!firstLine && !ReadLinePiece(line, LINE_BUFFER_SIZE, file->stream)) break;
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
