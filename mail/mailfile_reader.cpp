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

// The queue is pumped after each line that ends 16 KB or more of reading past the last pump. A
// look at an empty queue costs more than the reader's whole work on a body line, and 16 KB take
// some microseconds, so the window answers as soon as it would with a look every line. Only a
// pump can bring a close request, so the close is still noticed on the line after it. The count
// goes on from file to file, and opening a file counts as reading 1 KB of it, so that a folder of
// small files is pumped about as often, for the time it takes, as one large mailbox; and the
// first line of a file is pumped whenever the tick count has moved since the last pump, so that
// files which are slow to open still have the queue looked at between them.
const DWORD PumpSpan = 16 * 1024;
const DWORD OpenWeight = 1024;
DWORD UnpumpedBytes = PumpSpan; // read since the last pump: the first line read pumps
DWORD PumpedAtTick = 0;

char ReadBuffer[MAIL_READ_SIZE];

// Moves the unread bytes to the front of the buffer and reads more behind them; FALSE when no
// byte was added. The byte before the next one is kept too: it tells whether a line begins there.
BOOL FillBuffer(MAILFILE* file) {
    if (file->ended) return FALSE;
    DWORD keepFrom = file->begin > 0 ? file->begin - 1 : 0;
    DWORD kept = file->end - keepFrom;
    if (kept > 0 && keepFrom > 0) std::memmove(file->buffer, file->buffer + keepFrom, kept);
    file->offset += static_cast<long>(keepFrom);
    file->begin -= keepFrom;
    file->end = kept;
    size_t got = _fread(file->buffer + kept, 1, MAIL_READ_SIZE - kept, file->stream);
    file->end += static_cast<DWORD>(got);
    if (got == 0) file->ended = TRUE;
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
    if (take) file->begin += length;
    return static_cast<unsigned char>(c);
}

// Whether `line` begins with `prefix`, as strncmp would tell; the prefixes are short and most
// lines differ in their first character, so a plain loop beats a call.
BOOL BeginsWith(LPCSTR line, LPCSTR prefix) {
    for (; *prefix != '\0'; ++line, ++prefix)
        if (*line != *prefix) return FALSE;
    return TRUE;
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
// SetSubject when the scan has read its files: the lines of a message that a later one displaced,
// in the same file or a later one, are never decoded. While a message can be dropped (a read one
// under UnreadOnly, the separator that closes a file of separators), the header list may put back
// the record that it displaced, so that record gets its text first.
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
    for (DWORD i = 0; i < size && prefix[i] != '\0'; ++i)
        if (text[i] != prefix[i]) return FALSE;
    return TRUE;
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
// scan below looks for them: one to three different bytes, and white space when a blank line
// would end the header.
struct LINESTARTS {
    unsigned char bytes[3];
    int count;
    BOOL blank;
};

LINESTARTS StartsThatMatter(int format, const OPENMESSAGE* message) {
    BOOL sender = message->open && !message->senderMark;
    BOOL subject = message->open && !message->subjectMark;
    BOOL status = message->open && Settings.UnreadOnly && !message->statusMark;
    unsigned char begins = format == FormatFromLines ? 'F' : Separator[0];
    LINESTARTS starts = {{begins, begins, begins}, 1, sender || subject};
    auto add = [&starts](unsigned char c) {
        for (int i = 0; i < starts.count; ++i)
            if (starts.bytes[i] == c) return;
        starts.bytes[starts.count++] = c;
    };
    if (sender) add('F');
    if (subject || status) add('S');
    return starts;
}

// Sixteen bytes of the buffer, compared all at once; the compiler makes vector code of it
// wherever the machine has some. The scan looks at four of them, a block, at a time.
typedef unsigned char ByteVector __attribute__((vector_size(16)));
typedef signed char SignedBytes __attribute__((vector_size(16)));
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

// One bit for each byte of a comparison, bit i for byte i: on x86-64 a single instruction, which
// SSE2, always there, has.
unsigned BitsOf(ByteMask mask) {
#if defined(__SSE2__)
    typedef char CharVector __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<CharVector>(mask)));
#else
    unsigned bits = 0;
    for (DWORD i = 0; i < VectorSize; ++i)
        if (mask[i] != 0) bits |= 1u << i;
    return bits;
#endif
}

// The first line feed, CR or Ctrl-Z in buffer[from, to), or `to`: where a line ends, or where a
// text stream's characters and the file's bytes part. Lines are short, so this is inlined rather
// than a call of memchr for each of the three.
[[gnu::always_inline]] inline DWORD FirstLineByte(const MAILFILE* file, DWORD from, DWORD to) {
    LPCSTR base = file->buffer;
    for (DWORD at = from; at < to; at += VectorSize) {
        unsigned bits = 0;
        if (at + VectorSize <= MAIL_READ_SIZE) {
            // Bytes past `to` still lie in the buffer; they are masked off.
            ByteVector bytes = BytesAt(base + at);
            bits = BitsOf((bytes == '\n') | (bytes == '\r') |
                          (bytes == static_cast<unsigned char>(CtrlZ)));
            if (to - at < VectorSize) bits &= (1u << (to - at)) - 1;
        } else {
            for (DWORD i = 0; i < to - at; ++i) {
                char c = base[at + i];
                if (c == '\n' || c == '\r' || c == CtrlZ) bits |= 1u << i;
            }
        }
        if (bits != 0) return at + static_cast<DWORD>(std::countr_zero(bits));
    }
    return to;
}

// Copies the `length` bytes at `begin` (no more than a piece) to `line`. Lines are short, and a
// copy of whole vectors, which the line buffer and the read buffer have room for, costs less than
// a call that first looks at the length.
void CopyLine(LPSTR line, const MAILFILE* file, DWORD length) {
    LPCSTR text = file->buffer + file->begin;
    DWORD whole = (length + VectorSize - 1) / VectorSize * VectorSize;
    if (whole > LINE_BUFFER_SIZE || file->begin + whole > MAIL_READ_SIZE) {
        std::memcpy(line, text, length);
        return;
    }
    for (DWORD at = 0; at < whole; at += VectorSize) {
        ByteVector bytes = BytesAt(text + at);
        std::memcpy(line + at, &bytes, sizeof bytes);
    }
}

// Where the line that holds the byte at `at` begins, at `from` or after it.
DWORD LineStart(LPCSTR base, DWORD from, DWORD at) {
    if (at <= from) return from;
    const void* lf = memrchr(base + from, '\n', at - from);
    return lf != nullptr ? static_cast<DWORD>(static_cast<LPCSTR>(lf) - base) + 1 : from;
}

// How the scan compares: with `Starts` different start bytes, and with the blank lines that end
// a header or without. A mailbox read past its headers needs one start byte, the cheapest.
template <int Starts, bool Blank> struct SCANKIND {};

// Over the sixteen bytes at `text`: the line feeds, and the bytes that stop the scan: a Ctrl-Z,
// or a line feed followed by a start of `starts`. A line that is blank begins with a line end,
// or with white space followed by more; for the scan, white space is any byte below "!" or of 128
// and above, which costs a single comparison and stops at more lines than it must. A folded
// header line has text after its first blank, so it does not stop the scan. CRs need no look: the
// text stream keeps a lone CR as it is, and a CR LF ends a line where its line feed does, one
// byte shorter, so a line passed over by its bytes is a line of one piece.
template <int Starts, bool Blank>
[[gnu::always_inline]] inline ByteMask StopsAt(LPCSTR text, const LINESTARTS* starts,
                                               ByteMask* lineFeeds) {
    ByteVector bytes = BytesAt(text), next = BytesAt(text + 1);
    ByteMask lf = bytes == '\n';
    *lineFeeds |= lf;
    ByteMask start = next == starts->bytes[0];
    if (Starts > 1) start |= next == starts->bytes[1];
    if (Starts > 2) start |= next == starts->bytes[2];
    if (Blank) {
        SignedBytes first = reinterpret_cast<SignedBytes>(next);
        SignedBytes second = reinterpret_cast<SignedBytes>(BytesAt(text + 2));
        start |= (next == '\n') | ((first < '!') & (second < '!'));
    }
    return (lf & start) | (bytes == static_cast<unsigned char>(CtrlZ));
}

// From the line feed at `from` - 1, passes over the whole lines behind it that no start of
// `starts` begins and that hold no Ctrl-Z, a block at a time and up to `stopAt`,
// and returns where the first line it did not pass over begins. Every byte that follows a line
// feed is compared with the starts, so a line it passes over has been looked at as PieceMatters
// would look at it, only less closely.
template <int Starts, bool Blank>
DWORD PassOverPlainLines(const MAILFILE* file, DWORD from, DWORD stopAt, const LINESTARTS* starts,
                         SCANKIND<Starts, Blank>) {
    LPCSTR base = file->buffer;
    DWORD block = from - 1;
    DWORD lastLineFeed = block; // the last block with a line feed
    // The scan reads two bytes past a block.
    DWORD limit = std::min(stopAt, file->end);
    while (block + BlockSize + 2 <= limit) {
        LPCSTR text = base + block;
        ByteMask lineFeeds = {};
        ByteMask stops0 = StopsAt<Starts, Blank>(text, starts, &lineFeeds);
        ByteMask stops1 = StopsAt<Starts, Blank>(text + VectorSize, starts, &lineFeeds);
        ByteMask stops2 = StopsAt<Starts, Blank>(text + 2 * VectorSize, starts, &lineFeeds);
        ByteMask stops3 = StopsAt<Starts, Blank>(text + 3 * VectorSize, starts, &lineFeeds);
        if (BitsOf(stops0 | stops1 | stops2 | stops3) != 0) {
            uint64_t bits = BitsOf(stops0) | static_cast<uint64_t>(BitsOf(stops1)) << 16 |
                            static_cast<uint64_t>(BitsOf(stops2)) << 32 |
                            static_cast<uint64_t>(BitsOf(stops3)) << 48;
            DWORD stop = block + static_cast<DWORD>(std::countr_zero(bits));
            // A line feed that stops the scan ends the last line passed over; any other stop
            // lies in a line that is not passed over, whose start the line feed before it marks.
            if (base[stop] == '\n') return std::max(from, stop + 1);
            return LineStart(base, from, stop);
        }
        if (BitsOf(lineFeeds) != 0)
            lastLineFeed = block;
        else if (block - lastLineFeed >= LongestPlainRun)
            break;
        block += BlockSize;
    }
    if (block < from) return from;
    return LineStart(base, from, block);
}

// Passes over whole lines from `begin`, which follows a line feed, up to `stopAt` by blocks,
// and returns how many bytes it passed.
DWORD PassOverLines(MAILFILE* file, DWORD stopAt, const LINESTARTS* starts) {
    DWORD from = file->begin;
    DWORD next;
    if (starts->blank) {
        if (starts->count == 1)
            next = PassOverPlainLines(file, from, stopAt, starts, SCANKIND<1, true>());
        else if (starts->count == 2)
            next = PassOverPlainLines(file, from, stopAt, starts, SCANKIND<2, true>());
        else
            next = PassOverPlainLines(file, from, stopAt, starts, SCANKIND<3, true>());
    } else if (starts->count == 1) {
        next = PassOverPlainLines(file, from, stopAt, starts, SCANKIND<1, false>());
    } else if (starts->count == 2) {
        next = PassOverPlainLines(file, from, stopAt, starts, SCANKIND<2, false>());
    } else {
        next = PassOverPlainLines(file, from, stopAt, starts, SCANKIND<3, false>());
    }
    file->begin = next;
    return next - from;
}

// Passes over the pieces, from the next one on, that do not matter to `message`, until at least
// `limit` bytes are passed, and returns how many bytes it passed. It stops before a piece that
// may matter, one it cannot be sure of, and at the end of the file's bytes. A piece that may
// matter and holds only plain bytes is read into `line` (a LINE_BUFFER_SIZE buffer) as
// ReadLinePiece would read it, and `*read` tells so; any other is left to ReadLinePiece.
DWORD PassOverPieces(MAILFILE* file, int format, const OPENMESSAGE* message, DWORD limit,
                     LPSTR line, BOOL* read) {
    LINESTARTS starts = StartsThatMatter(format, message);
    DWORD passed = 0;
    *read = FALSE;
    while (passed < limit) {
        if (file->end - file->begin < PieceSpan && !file->ended) FillBuffer(file);
        DWORD available = file->end - file->begin;
        if (available == 0) break;
        // Whole lines go by blocks; the piece that stopped the scan is looked at closely below,
        // once the buffer holds all of it.
        if (file->begin > 0 && file->buffer[file->begin - 1] == '\n') {
            passed += PassOverLines(file, file->begin + (limit - passed), &starts);
            if (passed >= limit) break;
            available = file->end - file->begin;
            if (available < PieceSpan && !file->ended) continue;
        }
        LPCSTR text = file->buffer + file->begin;
        // The piece runs to its line feed, or holds the first 255 characters of a longer line.
        DWORD window = std::min<DWORD>(available, LINE_BUFFER_SIZE);
        DWORD at = FirstLineByte(file, file->begin, file->begin + window) - file->begin;
        DWORD size;
        BOOL lineEnd = TRUE;
        if (at < window && text[at] == '\n') {
            size = at + 1;
        } else if (at + 1 < window && text[at] == '\r' && text[at + 1] == '\n') {
            // The CR of a CR LF line end is read with the line feed.
            size = at + 2;
        } else if (at == window && window == LINE_BUFFER_SIZE) {
            // The first 255 characters of a longer line; its 256th byte, which follows the
            // piece, is no CR either, for a CR LF there would be taken with the piece.
            size = LINE_BUFFER_SIZE - 1;
            lineEnd = FALSE;
        } else {
            break; // a lone CR, a Ctrl-Z, or the last bytes of the file
        }
        if (PieceMatters(text, size, format, message)) {
            // The characters before the line end; a piece of 255 of them takes its line end
            // with it, as ReadLinePiece's does, without keeping it.
            DWORD length = std::min<DWORD>(at, LINE_BUFFER_SIZE - 1);
            CopyLine(line, file, length);
            if (lineEnd && length < LINE_BUFFER_SIZE - 1) line[length++] = '\n';
            line[length] = '\0';
            file->begin += size;
            *read = TRUE;
            break;
        }
        file->begin += size;
        passed += size;
    }
    return passed;
}

// Pumps the queue; the position in the file where it was pumped.
long Pump(const MAILFILE* file) {
    PumpMessages();
    PumpedAtTick = GetTickCount();
    return ReadPosition(file);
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
        DWORD at =
            FirstLineByte(file, file->begin, file->begin + static_cast<DWORD>(take)) - file->begin;
        BOOL lf = at < take && run[at] == '\n';
        BOOL plain = at >= take || lf;
        DWORD length = lf ? at + 1 : at;
        std::memcpy(buffer + n, run, length);
        n += length;
        file->begin += length;
        if (plain) {
            lineEnd = lf;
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

    // Where the queue was last pumped, as a position in this file; before its start while the
    // pump is owed to earlier files.
    long pumpedAt = -static_cast<long>(UnpumpedBytes + OpenWeight);
    if (GetTickCount() != PumpedAtTick) pumpedAt = -static_cast<long>(PumpSpan);

    for (;;) {
        if (!firstLine) {
            if (format == FormatFromLines || format == FormatSeparators) {
                BOOL read;
                DWORD passed = PassOverPieces(file, format, &message, PumpSpan, line, &read);
                if (passed > 0) {
                    lastBegan = FALSE;
                    if (DeferredRequest == RequestClose) break;
                    if (ReadPosition(file) - pumpedAt >= PumpSpan) pumpedAt = Pump(file);
                    // Short of its limit it stopped before a piece that is to be read.
                    if (passed >= PumpSpan) continue;
                }
                if (!read && !ReadLinePiece(line, LINE_BUFFER_SIZE, file)) break;
            } else if (!ReadLinePiece(line, LINE_BUFFER_SIZE, file)) {
                break;
            }
        }
        if (DeferredRequest == RequestClose) break;
        if (ReadPosition(file) - pumpedAt >= PumpSpan) pumpedAt = Pump(file);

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

    UnpumpedBytes = static_cast<DWORD>(std::min<long>(ReadPosition(file) - pumpedAt, PumpSpan));
    // The separator that closes the last message begins no message of its own.
    if (format == FormatSeparators && lastBegan) DropMessage(&message, ordinal);
}

void HandOverReadText() {
    for (WAITINGTEXT& waiting : WaitingText) HandOverText(&waiting);
}

void ForgetReadText() {
    for (WAITINGTEXT& waiting : WaitingText) waiting.entry = nullptr;
}
