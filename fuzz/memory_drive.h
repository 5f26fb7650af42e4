// A folder for the fuzz targets that read files through the DOS layer: made once at start on a
// memory file system where there is one (/dev/shm), mapped as drive C:, and removed at exit. An
// input then reaches the reader through the layer's real open and read without a disk write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace memory_drive {

inline std::filesystem::path Root;

inline void Remove() {
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
}

// Makes the folder and maps it as C: for the layer, which must not have started yet.
inline void Make() {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    pattern += "/postlet-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    Root = pattern;
    std::atexit(Remove);
    setenv("POSTLET_DRIVES", ("C=" + Root.string()).c_str(), 1);
}

// A file of the folder that only the target changes, kept open so that each input replaces its
// bytes in place: the file keeps its inode and the folder its entries and times, so the layer's
// kept view of the folder stays valid, and a run costs two calls instead of an open, a write and
// a close. Not for a file the code under test replaces itself (by a new file renamed over it).
class InputFile {
  public:
    explicit InputFile(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd_ < 0) std::abort();
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { ::close(fd_); }

    // The file's bytes become `size` bytes of `data`: written over the old ones from the start,
    // then cut to that length.
    void Replace(const uint8_t* data, size_t size) {
        for (size_t done = 0; done < size;) {
            ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) std::abort();
    }

  private:
    int fd_;
};

// Replaces a file of the folder with `size` bytes (a new open each time, for a file that the
// code under test may itself replace).
inline void Write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);
}

} // namespace memory_drive
