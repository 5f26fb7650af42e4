// A folder for the fuzz targets that read files through the DOS layer: made once at start on a
// memory file system where there is one (/dev/shm), mapped as drive C:, and removed at exit. An
// input then reaches the reader through the layer's real open and read without a disk write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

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

// Replaces a file of the folder with `size` bytes.
inline void Write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);
}

} // namespace memory_drive
