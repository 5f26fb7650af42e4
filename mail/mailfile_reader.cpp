// Reading one mail file: its format, the lines where its messages begin, and each message's
// "From:", "Subject:" and "Status:" lines, which go into the header list's work array.
//
// Lines arrive in pieces of at most 255 characters; the rest of a longer line is read as a line
// of its own. The message queue is pumped while the lines are read, so the program stays
// responsive while a large mailbox is read, and a pending close ends the reading after the
// current line.
#include "mail/mailfile_reader.h"

#include "common/msgpump.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/decode.h"
#include "mail/headerlist.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr char Separator[] = "\x01\x01\x01\x01";
const char CtrlZ = '\x1A';

// The queue is pumped on the first line of every file and then after each line that ends 16 KB
// or more of the file past the last pump. A look at an empty queue costs more than the reader's
// whole work on a body line, and 16 KB take some microseconds, so the window answers as soon as
// it would with a look every line. Only a pump can bring a close request, so the close is still
// noticed on the line after it.
const DWORD PumpSpan = 16 * 1024;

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

// A mailbox keeps only its last 100 messages in the header list, and turning a sender or a
// subject into the text shown costs more than reading the rest of its message. So the joined
// "From:" and "Subject:" lines wait here, one pair for each ring position, and go to SetFrom and
// SetSubject when the file has been read: the lines of a message that a later one displaced are
// never decoded. While a message can be dropped (a read one under UnreadOnly, the separator that
// closes a file of separators), the header list may put back the record that it displaced, so
// that record gets its text first.
struct WAITINGTEXT {
    HeaderEntry* entry; // null while nothing waits
    BOOL isNew;
    BOOL hasFrom;
    BOOL hasSubject;
    char from[LINE_BUFFER_SIZE];
    char subject[LINE_BUFFER_SIZE];
};

WAITINGTEXT WaitingText[HEADER_CAPACITY];

int RingPosition(long ordinal) {
    return static_cast<int>(ordinal % HEADER_CAPACITY);
}

void HandOverText(WAITINGTEXT* waiting) {
    if (waiting->entry == nullptr) return;
    if (waiting->hasFrom) SetFrom(waiting->entry, waiting->from, waiting->isNew);
    if (waiting->hasSubject) SetSubject(waiting->entry, waiting->subject);
    waiting->entry = nullptr;
}

void HandOverAllText() {
    for (WAITINGTEXT& waiting : WaitingText) HandOverText(&waiting);
}

WAITINGTEXT* TextOf(HeaderEntry* entry) {
    WAITINGTEXT* waiting = &WaitingText[entry - HeaderList.work];
    if (waiting->entry != entry) {
        waiting->entry = entry;
        waiting->hasFrom = FALSE;
        waiting->hasSubject = FALSE;
    }
    return waiting;
}

void KeepFrom(HeaderEntry* entry, LPCSTR line, BOOL isNew) {
    WAITINGTEXT* waiting = TextOf(entry);
    lstrcpyn(waiting->from, line, sizeof waiting->from);
    waiting->isNew = isNew;
    waiting->hasFrom = TRUE;
}

void KeepSubject(HeaderEntry* entry, LPCSTR line) {
    WAITINGTEXT* waiting = TextOf(entry);
    lstrcpyn(waiting->subject, line, sizeof waiting->subject);
    waiting->hasSubject = TRUE;
}

BOOL MessagesMayDrop(int format) {
    return Settings.UnreadOnly || format == FormatSeparators;
}

void BeginMessage(OPENMESSAGE* message, const MAILFILE* file, int format, long* ordinal) {
    ++*ordinal;
    int position = RingPosition(*ordinal);
    // The message that held this position is displaced: its text is needed only if it may come
    // back.
    if (MessagesMayDrop(format))
        HandOverText(&WaitingText[position]);
    else
        WaitingText[position].entry = nullptr;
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
    WaitingText[RingPosition(*ordinal)].entry = nullptr;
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

// Lines whose text cannot matter are passed over in the read buffer, neither copied nor tested
// as a whole: most of a mailbox is message bodies, and of a body line only its first bytes count,
// for the line that begins the next message. A piece is passed over only when it is plainly one
// that the header tests and the format's message start would leave alone. The texts they look
// for hold no CR, LF or Ctrl-Z, so the file's bytes and the text stream's characters agree on
// them. A Ctrl-Z ends the text, so nothing is passed over beyond one; what cannot be cleared by
// blocks (a line longer than a piece, a line with a Ctrl-Z, the last bytes of the file) is looked
// at one piece at a time, and a piece in doubt is read as before.

// The most bytes that one piece and the character after it take in the buffer: 255 characters,
// and a CR LF read as one.
const DWORD PieceSpan = LINE_BUFFER_SIZE + 1;

// Whether the `size` bytes at `text` begin with `prefix`. Fewer bytes than the prefix that agree
// with its start count as a match, so that a piece is never passed over on a guess.
BOOL BytesBeginWith(LPCSTR text, DWORD size, LPCSTR prefix) {
    DWORD length = static_cast<DWORD>(std::strlen(prefix));
    return std::memcmp(text, prefix, std::min(size, length)) == 0;
}

BOOL BytesAreBlank(LPCSTR text, DWORD size) {
    for (DWORD i = 0; i < size; ++i)
        if (!IsHeaderSpace(text[i])) return FALSE;
    return TRUE;
}

// Whether the piece of `size` bytes at `text` (the file's bytes up to the end of the piece, its
// line end included) could begin a message or act in the header tests of `message`.
BOOL PieceMatters(LPCSTR text, DWORD size, int format, const OPENMESSAGE* message) {
    switch (text[0]) {
    case 'F':
        if (format == FormatFromLines && BytesBeginWith(text, size, "From ")) return TRUE;
        return message->open && !message->senderMark && BytesBeginWith(text, size, "From:");
    case 'S':
        if (!message->open) return FALSE;
        if (!message->subjectMark && BytesBeginWith(text, size, "Subject:")) return TRUE;
        return Settings.UnreadOnly && !message->statusMark && BytesBeginWith(text, size, "Status:");
    case Separator[0]: return format == FormatSeparators;
    default:
        return message->open && (!message->senderMark || !message->subjectMark) &&
               BytesAreBlank(text, size);
    }
}

// The first bytes of a line that may make it matter to the message being read, as the vector
// scan below looks for them: up to three bytes, and white space when a blank line would end the
// header.
struct LINESTARTS {
    unsigned char bytes[3];
    BOOL blank;
};

LINESTARTS StartsThatMatter(int format, const OPENMESSAGE* message) {
    unsigned char begins = format == FormatFromLines ? 'F' : Separator[0];
    BOOL sender = message->open && !message->senderMark;
    BOOL subject = message->open && !message->subjectMark;
    BOOL status = message->open && Settings.UnreadOnly && !message->statusMark;
    LINESTARTS starts = {{begins, static_cast<unsigned char>(sender ? 'F' : begins),
                          static_cast<unsigned char>(subject || status ? 'S' : begins)},
                         sender || subject};
    return starts;
}

// Sixteen bytes of the buffer, compared all at once; the compiler makes vector code of it
// wherever the machine has some. The scan looks at four of them, a block, at a time.
typedef unsigned char ByteVector __attribute__((vector_size(16)));
typedef signed char ByteMask __attribute__((vector_size(16)));
const DWORD VectorSize = sizeof(ByteVector);
const DWORD BlockSize = 4 * VectorSize;

// A line longer than a piece has pieces that begin inside it. The scan stops at the third block
// in a row without a line feed, so every line it passes over is shorter than four blocks, 256
// bytes, which is no longer than one piece and its line feed.
const DWORD LongestPlainRun = 3 * BlockSize;

ByteVector BytesAt(LPCSTR text) {
    ByteVector bytes;
    std::memcpy(&bytes, text, sizeof bytes);
    return bytes;
}

BOOL AnyByte(ByteMask mask) {
    uint64_t words[2];
    std::memcpy(words, &mask, sizeof words);
    return (words[0] | words[1]) != 0;
}

// Where the line that holds the byte at `at` begins, at `from` or after it.
DWORD LineStart(LPCSTR base, DWORD from, DWORD at) {
    if (at <= from) return from;
    const void* lf = memrchr(base + from, '\n', at - from);
    return lf != nullptr ? static_cast<DWORD>(static_cast<LPCSTR>(lf) - base) + 1 : from;
}

// How the scan compares: with `Starts` of the three start bytes (1 when they are one byte),
// with the blank lines that end a header or without, and in bytes known to hold no Ctrl-Z
// (`Plain`) or not. A mailbox read past its headers needs one start byte in plain bytes, the
// cheapest.
template <int Starts, bool Blank, bool Plain> struct SCANKIND {};

// Over the sixteen bytes at `text`: the line feeds, and the bytes that stop the scan: a Ctrl-Z,
// or a line feed followed by a start of `starts`. A line that is blank may begin with a line end,
// or with white space followed by more (white space is tab to carriage return, and space); a
// folded header line has text after its first blank, so it does not stop the scan. CRs need no
// look: the text stream keeps a lone CR as it is, and a CR LF ends a line where its line feed
// does, one byte shorter, so a line passed over by its bytes is a line of one piece.
template <int Starts, bool Blank, bool Plain>
[[gnu::always_inline]] inline ByteMask StopsAt(LPCSTR text, const LINESTARTS* starts,
                                               ByteMask* lineFeeds) {
    ByteVector bytes = BytesAt(text), next = BytesAt(text + 1);
    ByteMask lf = bytes == '\n';
    *lineFeeds |= lf;
    ByteMask start = next == starts->bytes[0];
    if (Starts > 1) start |= (next == starts->bytes[1]) | (next == starts->bytes[2]);
    if (Blank) {
        ByteVector after = BytesAt(text + 2);
        ByteMask space = (next == ' ') | (static_cast<ByteVector>(next - '\t') < 5);
        ByteMask spaceAfter = (after == ' ') | (static_cast<ByteVector>(after - '\t') < 5);
        start |= (next == '\n') | (next == '\r') | (space & spaceAfter);
    }
    ByteMask stops = lf & start;
    if (!Plain) stops |= bytes == static_cast<unsigned char>(CtrlZ);
    return stops;
}

// The index of the first byte that stops the scan in the block at `text`, which holds one.
template <int Starts, bool Blank, bool Plain>
DWORD FirstStop(LPCSTR text, const LINESTARTS* starts) {
    for (DWORD at = 0;; at += VectorSize) {
        ByteMask lineFeeds = {};
        ByteMask stops = StopsAt<Starts, Blank, Plain>(text + at, starts, &lineFeeds);
        uint64_t words[2];
        std::memcpy(words, &stops, sizeof words);
        if (words[0] != 0) return at + std::countr_zero(words[0]) / 8;
        if (words[1] != 0) return at + 8 + std::countr_zero(words[1]) / 8;
    }
}

// From the line feed at `from` - 1, passes over the whole lines behind it that no start of
// `starts` begins and that hold no Ctrl-Z, a block at a time and up to `stopAt`,
// and returns where the first line it did not pass over begins. Every byte that follows a line
// feed is compared with the starts, so a line it passes over has been looked at as PieceMatters
// would look at it, only less closely.
template <int Starts, bool Blank, bool Plain>
DWORD PassOverPlainLines(const MAILFILE* file, DWORD from, DWORD stopAt, const LINESTARTS* starts,
                         SCANKIND<Starts, Blank, Plain>) {
    LPCSTR base = file->buffer;
    DWORD block = from - 1;
    DWORD lastLineFeed = block; // the last block with a line feed
    // The scan reads two bytes past a block.
    DWORD limit = std::min(stopAt, file->end);
    while (block + BlockSize + 2 <= limit) {
        LPCSTR text = base + block;
        ByteMask lineFeeds = {};
        ByteMask stops = StopsAt<Starts, Blank, Plain>(text, starts, &lineFeeds) |
                         StopsAt<Starts, Blank, Plain>(text + VectorSize, starts, &lineFeeds) |
                         StopsAt<Starts, Blank, Plain>(text + 2 * VectorSize, starts, &lineFeeds) |
                         StopsAt<Starts, Blank, Plain>(text + 3 * VectorSize, starts, &lineFeeds);
        if (AnyByte(stops)) {
            DWORD stop = block + FirstStop<Starts, Blank, Plain>(text, starts);
            // A line feed that stops the scan ends the last line passed over; any other stop
            // lies in a line that is not passed over, whose start the line feed before it marks.
            if (base[stop] == '\n') return std::max(from, stop + 1);
            return LineStart(base, from, stop);
        }
        if (AnyByte(lineFeeds))
            lastLineFeed = block;
        else if (block - lastLineFeed >= LongestPlainRun)
            break;
        block += BlockSize;
    }
    if (block < from) return from;
    return LineStart(base, from, block);
}

template <bool Plain>
DWORD PassOverPlainLines(const MAILFILE* file, DWORD from, DWORD stopAt, const LINESTARTS* starts) {
    if (starts->blank)
        return PassOverPlainLines(file, from, stopAt, starts, SCANKIND<3, true, Plain>());
    if (starts->bytes[1] == starts->bytes[0] && starts->bytes[2] == starts->bytes[0])
        return PassOverPlainLines(file, from, stopAt, starts, SCANKIND<1, false, Plain>());
    return PassOverPlainLines(file, from, stopAt, starts, SCANKIND<3, false, Plain>());
}

// Passes over whole lines from `begin`, which follows a line feed, up to `stopAt` by blocks,
// and returns how many bytes it passed.
DWORD PassOverLines(MAILFILE* file, DWORD stopAt, const LINESTARTS* starts) {
    // The bytes up to the end of the buffer are plain when no Ctrl-Z is left.
    BOOL plain = file->nextCtrlZ >= file->end;
    DWORD next = plain ? PassOverPlainLines<true>(file, file->begin, stopAt, starts)
                       : PassOverPlainLines<false>(file, file->begin, stopAt, starts);
    DWORD skipped = next - file->begin;
    file->begin = next;
    FindSpecials(file);
    return skipped;
}

// Passes over the pieces, from the next one on, that do not matter to `message`, until at least
// `limit` bytes are passed, and returns how many bytes it passed. It stops before a piece that
// may matter, one it cannot be sure of, and at the end of the file's bytes; that piece is left
// to ReadLinePiece.
DWORD PassOverPieces(MAILFILE* file, int format, const OPENMESSAGE* message, DWORD limit) {
    LINESTARTS starts = StartsThatMatter(format, message);
    DWORD passed = 0;
    while (passed < limit) {
        if (file->end - file->begin < PieceSpan && !file->ended) FillBuffer(file);
        DWORD available = file->end - file->begin;
        if (available == 0) break;
        // Whole lines go by blocks; the piece that stopped the scan is looked at closely below.
        if (file->begin > 0 && file->buffer[file->begin - 1] == '\n') {
            DWORD skipped = PassOverLines(file, file->begin + (limit - passed), &starts);
            passed += skipped;
            if (skipped > 0) continue;
        }
        LPCSTR text = file->buffer + file->begin;
        // The piece runs to its line feed, or holds the first 255 characters of a longer line.
        DWORD window = std::min<DWORD>(available, LINE_BUFFER_SIZE);
        const void* lf = std::memchr(text, '\n', window);
        DWORD size;
        DWORD plainUpTo; // where the bytes that must hold no CR or Ctrl-Z end
        if (lf != nullptr) {
            size = static_cast<DWORD>(static_cast<LPCSTR>(lf) - text) + 1;
            plainUpTo = file->begin + size - 1;
            // The CR of a CR LF line end is read with the line feed; a line of 255 characters
            // and a CR LF never gets here, its line feed lying outside the window.
            if (size >= 2 && text[size - 2] == '\r') --plainUpTo;
        } else if (window == LINE_BUFFER_SIZE) {
            // A longer line: its 256th byte, which follows the piece, must be no CR either, for
            // a CR LF there would be taken with the piece.
            size = LINE_BUFFER_SIZE - 1;
            plainUpTo = file->begin + LINE_BUFFER_SIZE;
        } else {
            break; // the last bytes of the file
        }
        if (std::min(file->nextCR, file->nextCtrlZ) < plainUpTo) break;
        if (file->nextCtrlZ < file->begin + size) break;
        if (PieceMatters(text, size, format, message)) break;
        file->begin += size;
        passed += size;
        FindSpecials(file);
    }
    return passed;
}

// The header tests, in order; only the first that applies acts.
void ReadHeaderLine(OPENMESSAGE* message, MAILFILE* file, LPSTR line, long* ordinal) {
    if (!message->senderMark && BeginsWith(line, "From:")) {
        if (JoinContinuationLines(line, file)) message->subjectMark = TRUE;
        KeepFrom(message->entry, line, SenderIsNew(file));
        message->senderMark = TRUE;
    } else if (!message->subjectMark && BeginsWith(line, "Subject:")) {
        if (JoinContinuationLines(line, file)) message->senderMark = TRUE;
        KeepSubject(message->entry, line);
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

    long pumpedAt = 0; // where the queue was last pumped

    for (;;) {
        if (!firstLine) {
            if (format == FormatFromLines || format == FormatSeparators) {
                DWORD passed = PassOverPieces(file, format, &message, PumpSpan);
                if (passed > 0) {
                    lastBegan = FALSE;
                    if (DeferredRequest == RequestClose) break;
                    if (ReadPosition(file) - pumpedAt >= PumpSpan) {
                        PumpMessages();
                        pumpedAt = ReadPosition(file);
                    }
                    // Short of its limit it stopped before a piece that is to be read.
                    if (passed >= PumpSpan) continue;
                }
            }
            if (!ReadLinePiece(line, LINE_BUFFER_SIZE, file)) break;
        }
        if (DeferredRequest == RequestClose) break;
        if (firstLine || ReadPosition(file) - pumpedAt >= PumpSpan) {
            PumpMessages();
            pumpedAt = ReadPosition(file);
        }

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

        if (begins) BeginMessage(&message, file, format, ordinal);
        if (message.open) ReadHeaderLine(&message, file, line, ordinal);

        if (oneMessage && message.senderMark && message.subjectMark &&
            (!Settings.UnreadOnly || message.statusMark))
            break;
    }

    // The separator that closes the last message begins no message of its own.
    if (format == FormatSeparators && lastBegan) DropMessage(&message, ordinal);
    HandOverAllText();
}
