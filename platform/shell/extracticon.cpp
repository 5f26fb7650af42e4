// SHELL's ExtractIcon: an icon from a file on the DOS namespace. The file name is a DOS path,
// relative ones resolved against the current drive and directory, as for any file the program
// opens.
//
// An .ICO file holds one icon, made of one or more images: index 0 answers the image that suits
// the display best (32 x 32, nearest 16 or 256 colours) as a new icon object, which the caller
// frees with DestroyIcon; the icon carries the file name as it was given. As in Windows, the
// index (UINT)-1 answers how many icons the file holds. A missing file, or an icon file without
// that icon (or with an image that cannot be read), answers null; a file that is no icon file
// answers 1. Program files are not read for their icon resources: an .EXE or .DLL answers 1 like
// any other file that is no icon file.
#include <windows.h>

#include "dos/dos_namespace.h"
#include "user/dib.h"
#include "user/icon_internal.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace win16::shell {
namespace {

// More than any icon file needs; a larger file is read only this far, which leaves its images
// unreadable.
constexpr std::uintmax_t kMaxIconFile = 16u << 20;

constexpr UINT kCountIcons = 0xFFFF;

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size, kMaxIconFile)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

} // namespace
} // namespace win16::shell

HICON WINAPI ExtractIcon(HINSTANCE instance, LPCSTR file, UINT index) {
    if (file == nullptr) return 0;
    auto host = win16::dos::DosToHost(file, win16::dos::Lookup::Existing);
    if (!host) return 0;
    auto bytes = win16::shell::ReadFile(*host);
    if (!bytes) return 0;
    auto directory = win16::user::ReadIconDirectory(*bytes);
    if (!directory || directory->kind != win16::user::IconFileKind::Icon) return 1;
    if (index == win16::shell::kCountIcons) return directory->entries.empty() ? 0 : 1;
    if (index != 0) return 0;
    auto image = win16::user::ReadBestIconImage(*bytes, win16::user::PreferredIconBits());
    if (!image) return 0;
    return win16::user::CreateIconObject(*image, file);
}
