// DOS streams: _fsopen and the readers and writers of the C run-time library, over host files.
//
// Modes are "r", "w" and "a", each optionally followed by "t" (text, the default, as in MS C) or
// "b" (binary); "+" modes are not offered and fail. Reading opens only regular files: a folder,
// a missing file or a device answers null. In text mode CR LF reads as LF (a lone CR stays), a
// Ctrl-Z byte ends the file (it is not consumed), and LF writes as CR LF. _ftell answers the
// position in the file's bytes; after _ungetc it answers where the pushed-back character began
// when it is the one just read, and one less otherwise. Reads go through a 64 KB buffer of our
// own, made when a read first needs it (a large _fread goes straight into the caller's memory);
// a read that comes back short once the file's size at opening is reached is taken as its end,
// so a small file costs one read. Writes are collected and written in pieces of about that size
// and at _fclose. The sharing mode must be one of the SH_ values; it is accepted but not
// enforced, since Linux has no mandatory locking. Streams that the program never closes are
// flushed and closed at exit.
#include "dos/dos_internal.h"

#include <dos.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

} // namespace

struct DOSFILE {
    win16::dos::UniqueFd fd;
    bool text = true;
    bool writing = false;
    bool failed = false;

    // Reading: the unread bytes are buffer[begin, end); buffer[0] lies at file offset `offset`.
    std::unique_ptr<char[]> buffer;
    size_t begin = 0;
    size_t end = 0;
    int64_t offset = 0;
    bool atEnd = false;      // the host file has no more bytes
    int64_t openedSize = 0;  // the file's size when it was opened
    bool stopped = false;    // a Ctrl-Z ended the text
    int64_t lastStart = -1;  // where the character delivered last began
    int pushed = -1;         // the character that _ungetc pushed back
    int64_t pushedStart = 0; // and the position _ftell answers meanwhile

    // Writing: bytes not yet handed to the host, and the file offset they will start at.
    std::string pending;
    int64_t written = 0;

    DOSFILE(int descriptor, int64_t size) : fd(descriptor), openedSize(size) {}
    ~DOSFILE() {
        if (writing) Flush();
    }
    DOSFILE(const DOSFILE&) = delete;
    DOSFILE& operator=(const DOSFILE&) = delete;

    int64_t Position() const { return offset + static_cast<int64_t>(begin); }

    // One read of the host file into `into`, at most `wanted` bytes starting at file offset `at`:
    // the bytes read, 0 at the end. A short read that reaches the size the file had when it was
    // opened ends the file, so that it is not asked once more only to answer nothing; a file that
    // grows after that is read again from its next opening.
    size_t ReadHost(char* into, size_t wanted, int64_t at) {
        while (true) {
            ssize_t n = ::read(fd.get(), into, wanted);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) {
                atEnd = true;
                return 0;
            }
            if (static_cast<size_t>(n) < wanted && at + n >= openedSize) atEnd = true;
            return static_cast<size_t>(n);
        }
    }

    bool Refill() {
        if (atEnd || failed) return false;
        offset += static_cast<int64_t>(end);
        begin = end = 0;
        if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        end = ReadHost(buffer.get(), kBufferSize, offset);
        return end > 0;
    }

    // The next character as text or binary mode delivers it, or DOS_EOF.
    int Next() {
        if (pushed >= 0) {
            int c = pushed;
            pushed = -1;
            lastStart = pushedStart;
            return c;
        }
        if (stopped || (begin == end && !Refill())) return DOS_EOF;
        int64_t start = Position();
        char c = buffer[begin];
        if (text && c == kCtrlZ) {
            stopped = true;
            return DOS_EOF;
        }
        ++begin;
        lastStart = start;
        if (text && c == '\r') {
            if (begin == end) Refill();
            if (begin < end && buffer[begin] == '\n') {
                ++begin;
                return '\n';
            }
        }
        return static_cast<unsigned char>(c);
    }

    bool Flush() {
        size_t done = 0;
        while (done < pending.size() && !failed) {
            ssize_t n = ::write(fd.get(), pending.data() + done, pending.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                failed = true;
            else
                done += static_cast<size_t>(n);
        }
        written += static_cast<int64_t>(done);
        pending.erase(0, done);
        return !failed;
    }
};

using namespace win16::dos;

namespace {

// The open streams: the layer owns every DOSFILE until _fclose hands it back.
struct StreamState {
    std::unordered_map<DOSFILE*, std::unique_ptr<DOSFILE>> open;
};

StreamState& State() {
    static StreamState state;
    return state;
}

struct Mode {
    char kind = 0; // 'r', 'w' or 'a'
    bool text = true;
};

std::optional<Mode> ParseMode(std::string_view text) {
    if (text.empty() || text.size() > 2 ||
        std::string_view("rwa").find(text[0]) == std::string_view::npos)
        return std::nullopt;
    Mode mode{text[0], true};
    if (text.size() == 2) {
        if (text[1] == 'b')
            mode.text = false;
        else if (text[1] != 't')
            return std::nullopt;
    }
    return mode;
}

bool KnownShare(int share) {
    return share == SH_COMPAT || share == SH_DENYRW || share == SH_DENYWR || share == SH_DENYRD ||
           share == SH_DENYNO;
}

// Opens without blocking (a pipe would wait for its other end), then insists on a regular file.
// The descriptor, or -errno (-EISDIR for anything but a regular file); `size` is the file's.
int OpenRegular(const char* host, int flags, int64_t& size) {
    int fd = ::open(host, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return -errno;
    win16::dos::UniqueFd guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -errno;
    if (!S_ISREG(st.st_mode)) return -EISDIR;
    size = st.st_size;
    // Only O_APPEND of the status flags is ours to keep. Reading a regular file never waits
    // whatever O_NONBLOCK says, so a stream that reads keeps it.
    if ((flags & O_ACCMODE) != O_RDONLY && ::fcntl(fd, F_SETFL, flags & O_APPEND) != 0)
        return -errno;
    return guard.Release();
}

// Errors that say the exact spelling names nothing, so the name must be looked up.
bool NothingThere(int error) {
    return error == -ENOENT || error == -ENOTDIR || error == -ELOOP || error == -ENAMETOOLONG;
}

// The stream's descriptor for a DOS path. Most names are spelt as the host spells them; opening
// the exact path is then the whole lookup, and only when nothing is there are the folders looked
// at.
int OpenDosPath(std::string_view path, bool reading, int flags, int64_t& size) {
    auto parsed = ParseDosPath(path);
    if (!parsed || parsed->names.empty()) return -1;
    Lookup mode = reading ? Lookup::Existing : Lookup::Creatable;
    auto resolved = RememberedResolution(*parsed, mode);
    if (!resolved) {
        std::string exact = ExactHostPath(*parsed);
        // A file of a search that the program reads in turn may have been opened ahead.
        if (reading) {
            int fd = TakeReadyFile(exact, size);
            if (fd >= 0) return fd;
        }
        int fd = OpenRegular(exact.c_str(), flags, size);
        if (!NothingThere(fd)) return fd;
        resolved = ResolveThroughTables(*parsed, mode);
        if (!resolved) return -1;
    }
    if (reading) {
        int fd = TakeReadyFile(resolved->host.native(), size);
        if (fd >= 0) return fd;
    }
    return OpenRegular(resolved->host.c_str(), reading ? flags : flags | O_CREAT, size);
}

} // namespace

DOSFILE* _fsopen(const char* path, const char* mode, int share) {
    if (path == nullptr || mode == nullptr || !KnownShare(share)) return nullptr;
    auto parsed = ParseMode(mode);
    if (!parsed) return nullptr;

    bool reading = parsed->kind == 'r';
    int flags = reading ? O_RDONLY : O_WRONLY | (parsed->kind == 'w' ? O_TRUNC : O_APPEND);
    int64_t size = 0;
    int fd = OpenDosPath(path, reading, flags, size);
    if (fd < 0) return nullptr;

    auto file = std::make_unique<DOSFILE>(fd, size);
    file->text = parsed->text;
    file->writing = !reading;
    if (!reading) {
        off_t at = ::lseek(fd, 0, parsed->kind == 'a' ? SEEK_END : SEEK_CUR);
        file->written = at < 0 ? 0 : at;
    }
    DOSFILE* handle = file.get();
    State().open.emplace(handle, std::move(file));
    return handle;
}

int _fgetc(DOSFILE* file) {
    if (file == nullptr || file->writing) return DOS_EOF;
    return file->Next();
}

// Reads at most size - 1 characters, up to and including a line feed, and terminates them. A line
// longer than that comes out in pieces; null when nothing was read before the end of the file.
char* _fgets(char* buffer, int size, DOSFILE* file) {
    if (buffer == nullptr || size <= 0 || file == nullptr || file->writing) return nullptr;
    size_t limit = static_cast<size_t>(size) - 1;
    size_t n = 0;
    if (limit == 0) {
        buffer[0] = '\0';
        return buffer;
    }
    while (n < limit) {
        if (file->pushed >= 0 || file->stopped || file->begin == file->end) {
            // The slow path, one character at a time, takes everything but a run of plain bytes.
            int c = file->Next();
            if (c == DOS_EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
            continue;
        }
        const char* run = file->buffer.get() + file->begin;
        size_t take = std::min(file->end - file->begin, limit - n);
        bool special = false;
        // The run ends after a line feed; in text mode a CR or Ctrl-Z before it ends it sooner.
        auto find = [run](char c, size_t within) {
            return static_cast<const char*>(std::memchr(run, c, within));
        };
        const char* lf = find('\n', take);
        size_t length = lf != nullptr ? static_cast<size_t>(lf - run) + 1 : take;
        bool lineEnd = lf != nullptr;
        if (file->text) {
            const char* cr = find('\r', length);
            const char* stop = find(kCtrlZ, cr != nullptr ? static_cast<size_t>(cr - run) : length);
            if (stop == nullptr) stop = cr;
            if (stop != nullptr) {
                length = static_cast<size_t>(stop - run);
                lineEnd = false;
                special = true;
            }
        }
        std::memcpy(buffer + n, run, length);
        n += length;
        file->begin += length;
        if (length > 0) file->lastStart = file->Position() - 1;
        if (lineEnd) break;
        if (special) {
            int c = file->Next();
            if (c == DOS_EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    buffer[n] = '\0';
    if (n == 0 || file->failed) return nullptr;
    return buffer;
}

size_t _fread(void* buffer, size_t size, size_t count, DOSFILE* file) {
    if (buffer == nullptr || file == nullptr || file->writing || size == 0 || count == 0) return 0;
    if (count > SIZE_MAX / size) return 0;
    char* out = static_cast<char*>(buffer);
    size_t wanted = size * count;
    size_t n = 0;
    if (file->text || file->pushed >= 0) {
        // Text mode translates each character; a pushed-back one comes first.
        while (n < wanted && (file->pushed >= 0 || file->text)) {
            int c = file->Next();
            if (c == DOS_EOF) return n / size;
            out[n++] = static_cast<char>(c);
        }
    }
    while (n < wanted) {
        if (file->begin < file->end) {
            size_t take = std::min(file->end - file->begin, wanted - n);
            std::memcpy(out + n, file->buffer.get() + file->begin, take);
            file->begin += take;
            n += take;
            continue;
        }
        if (file->atEnd || file->failed) break;
        if (wanted - n >= kBufferSize) {
            // A large read goes straight into the caller's memory, past the stream's buffer.
            file->offset += static_cast<int64_t>(file->end);
            file->begin = file->end = 0;
            size_t got = file->ReadHost(out + n, wanted - n, file->offset);
            if (got == 0) break;
            file->offset += static_cast<int64_t>(got);
            n += got;
            continue;
        }
        if (!file->Refill()) break;
    }
    file->lastStart = -1;
    return n / size;
}

// One character of push-back is kept; a second push before it is read again fails.
int _ungetc(int c, DOSFILE* file) {
    if (c == DOS_EOF || file == nullptr || file->writing || file->pushed >= 0) return DOS_EOF;
    int64_t here = file->Position();
    file->pushed = static_cast<unsigned char>(c);
    file->pushedStart = file->lastStart >= 0 ? file->lastStart : std::max<int64_t>(here - 1, 0);
    file->lastStart = -1;
    return file->pushed;
}

long _ftell(DOSFILE* file) {
    if (file == nullptr) return -1;
    if (file->writing)
        return static_cast<long>(file->written + static_cast<int64_t>(file->pending.size()));
    return static_cast<long>(file->pushed >= 0 ? file->pushedStart : file->Position());
}

int _fputs(const char* text, DOSFILE* file) {
    if (text == nullptr || file == nullptr || !file->writing || file->failed) return DOS_EOF;
    for (const char* c = text; *c != '\0'; ++c) {
        if (file->text && *c == '\n') file->pending += '\r';
        file->pending += *c;
    }
    if (file->pending.size() >= kBufferSize && !file->Flush()) return DOS_EOF;
    return 0;
}

int _fclose(DOSFILE* file) {
    auto& open = State().open;
    auto it = open.find(file);
    if (it == open.end()) return DOS_EOF;
    std::unique_ptr<DOSFILE> owned = std::move(it->second);
    open.erase(it);
    bool ok = !owned->writing || owned->Flush();
    // Closing a descriptor that was only read cannot fail in a way a program hears of; the host's
    // work of letting the file go is then a worker's, when one runs.
    if (!owned->writing && CloseLater(owned->fd.get())) owned->fd.Release();
    ok = owned->fd.Close() && ok;
    return ok ? 0 : DOS_EOF;
}
