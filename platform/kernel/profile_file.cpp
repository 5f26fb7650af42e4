#include "kernel/profile_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace win16::kernel {
namespace {

// A file descriptor that closes itself.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and answers whether the close succeeded, which for a written file is part of
    // knowing that the data arrived.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// A new file beside another, named after it so that a user who finds one left behind knows
// what it belongs to; removed when the object ends unless kept.
class Sibling {
  public:
    Sibling(const std::filesystem::path& folder, const std::filesystem::path& of)
        : name_((folder / (std::string(".").append(of.filename().string()).append(".XXXXXX")))
                    .string()),
          fd_(::mkostemp(name_.data(), O_CLOEXEC)) {}
    ~Sibling() {
        if (!kept_ && created()) ::unlink(name_.c_str());
    }
    Sibling(const Sibling&) = delete;
    Sibling& operator=(const Sibling&) = delete;
    bool created() const { return created_; }
    Descriptor& fd() { return fd_; }
    const std::string& name() const { return name_; }
    void Keep() { kept_ = true; }

  private:
    std::string name_;
    Descriptor fd_;
    bool created_ = fd_.valid();
    bool kept_ = false;
};

// Follows a chain of symbolic links to the file it ends in (which need not exist yet).
std::optional<std::filesystem::path> FinalTarget(std::filesystem::path file) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(file, ec)) return file;
        auto link = std::filesystem::read_symlink(file, ec);
        if (ec) return std::nullopt;
        file = link.is_absolute() ? link : file.parent_path() / link;
    }
    return std::nullopt;
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += written;
    }
    return true;
}

// The whole text of an open file from its start.
std::optional<std::string> ReadAll(int fd) {
    std::string bytes;
    char chunk[65536];
    off_t offset = 0;
    while (true) {
        ssize_t got = ::pread(fd, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(chunk, static_cast<size_t>(got));
        offset += got;
    }
}

// Makes `bytes` the whole text of the open file and flushes it.
bool Overwrite(int fd, std::string_view bytes) {
    return WriteAllAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

// After a rename the folder's entry is on disk only once the folder itself is flushed.
void FlushFolder(const std::filesystem::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

// A file with no write permission for anyone is read-only to every user, as the read-only
// attribute is on Windows; root would otherwise write through it.
bool MayWrite(const std::filesystem::path& file, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

enum class Renamed { Done, Failed, NotHere };

// Writes the new text into a sibling and renames it over the file. `existing` is the file's
// status, whose mode and owner the new file takes; for a file that does not exist yet, null.
// NotHere when this folder or file does not allow it and the file is to be written in place.
Renamed ReplaceByRename(const std::filesystem::path& file, const std::filesystem::path& folder,
                        const struct stat* existing, std::string_view bytes) {
    Sibling temporary(folder, file);
    if (!temporary.created()) return existing != nullptr ? Renamed::NotHere : Renamed::Failed;
    int fd = temporary.fd().get();
    if (existing != nullptr) {
        // The owner first: a change of owner may clear the set-id bits of the mode.
        if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
            ::fchown(fd, existing->st_uid, existing->st_gid) != 0)
            return Renamed::NotHere;
        if (::fchmod(fd, existing->st_mode & 07777) != 0) return Renamed::NotHere;
    } else if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        return Renamed::Failed;
    }
    bool written = WriteAllAt(fd, bytes, 0) && ::fsync(fd) == 0;
    written = temporary.fd().Close() && written;
    if (!written) return Renamed::Failed;
    if (::rename(temporary.name().c_str(), file.c_str()) != 0)
        return existing != nullptr ? Renamed::NotHere : Renamed::Failed;
    temporary.Keep(); // it is the file now
    FlushFolder(folder);
    return Renamed::Done;
}

// Writes the file through its own descriptor, so that every name linked to it sees the new text
// and its mode and owner stay. The old text is read first: it goes into a copy beside the file
// while the folder allows one (so that even a crash part-way leaves it somewhere), and back into
// the file when the new text cannot be written whole. The copy is removed once the file holds a
// whole text again, and left only when neither text could be put back.
bool WriteInPlace(const std::filesystem::path& file, const std::filesystem::path& folder,
                  const struct stat& expected, std::string_view bytes) {
    Descriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_ino != expected.st_ino ||
        info.st_dev != expected.st_dev)
        return false;
    auto old = ReadAll(fd.get());
    if (!old) return false;

    Sibling copy(folder, file);
    if (copy.created()) {
        bool saved = WriteAllAt(copy.fd().get(), *old, 0) && ::fsync(copy.fd().get()) == 0;
        if (!copy.fd().Close() || !saved) return false;
    }
    if (Overwrite(fd.get(), bytes)) return fd.Close();
    if (!Overwrite(fd.get(), *old)) copy.Keep();
    return false;
}

} // namespace

FileRead ReadWholeFile(const std::filesystem::path& file) {
    FileRead result;
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        result.status =
            errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    auto bytes = ReadAll(fd.get());
    if (!bytes) {
        result.status = ReadStatus::Failed;
        return result;
    }
    result.status = ReadStatus::Read;
    result.bytes = std::move(*bytes);
    return result;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    auto target = FinalTarget(file);
    if (!target || target->filename().empty()) return false;
    auto folder = target->parent_path();
    if (folder.empty()) folder = ".";

    struct stat info {};
    if (::stat(target->c_str(), &info) != 0) {
        if (errno != ENOENT) return false;
        return ReplaceByRename(*target, folder, nullptr, bytes) == Renamed::Done;
    }
    if (!S_ISREG(info.st_mode) || !MayWrite(*target, info)) return false;
    // A second name would keep the old text after a rename.
    if (info.st_nlink == 1) {
        switch (ReplaceByRename(*target, folder, &info, bytes)) {
        case Renamed::Done: return true;
        case Renamed::Failed: return false;
        case Renamed::NotHere: break;
        }
    }
    return WriteInPlace(*target, folder, info, bytes);
}

} // namespace win16::kernel
