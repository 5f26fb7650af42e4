// Fuzzing the readers of icon and bitmap files over arbitrary bytes: each input is read as a
// .BMP file and as a .ICO file, the first images of the icon directory each on its own and the best
// one for the display, and then through ExtractIcon from a file on drive C:. Whatever a reader
// answers is a picture of the size it says, within the readers' limits; an icon made from an
// image is drawn and freed.
#include <windows.h>

#include "kernel/boot.h"
#include "memory_drive.h"
#include "user/dib.h"
#include "user/icon_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

using namespace win16::user;

std::unique_ptr<memory_drive::InputFile> HostFile;

void CheckPicture(const win16::gdi::Surface& surface) {
    if (surface.width <= 0 || surface.height <= 0 || surface.width > kMaxDibSide ||
        surface.height > kMaxDibSide || int64_t{surface.width} * surface.height > kMaxDibPixels ||
        surface.pixels.size() != static_cast<size_t>(surface.width) * surface.height)
        std::abort();
}

void CheckIcon(const IconImage& image) {
    CheckPicture(image.color);
    CheckPicture(image.mask);
    if (image.mask.width != image.color.width || image.mask.height != image.color.height)
        std::abort();
}

// An icon made from the image draws inside and across the edges of a surface.
void DrawAndFree(const IconImage& image) {
    HICON icon = CreateIconObject(image, "FUZZ.ICO");
    if (icon == 0) std::abort();
    win16::gdi::Surface surface(40, 40);
    for (int at : {4, -16, 30})
        if (!DrawIconOn(surface, at, at, icon)) std::abort();
    if (!DestroyIcon(icon)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memory_drive::Make();
    HostFile = std::make_unique<memory_drive::InputFile>(memory_drive::Root / "FUZZ.ICO");
    setenv("POSTLET_DISPLAY", "headless", 1);
    win16::StartHostServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileBytes file(data, size);
    if (auto bitmap = ReadBmpFile(file)) CheckPicture(*bitmap);

    auto directory = ReadIconDirectory(file);
    if (directory) {
        // The first images each on their own: past a few, more entries only repeat the work.
        size_t shown = std::min<size_t>(directory->entries.size(), 8);
        for (const IconDirectoryEntry& entry : std::span(directory->entries).first(shown)) {
            if (entry.offset >= size) std::abort();
            if (auto image = ReadIconImage(file, directory->kind, entry)) CheckIcon(*image);
        }
        if (auto best = ReadBestIconImage(file, 4)) CheckIcon(*best);
        if (auto best = ReadBestIconImage(file, 8)) {
            CheckIcon(*best);
            DrawAndFree(*best);
        }
    }

    HostFile->Replace(data, size);
    HICON count = ExtractIcon(0, "C:\\FUZZ.ICO", static_cast<UINT>(-1));
    HICON icon = ExtractIcon(0, "C:\\FUZZ.ICO", 0);
    bool iconFile = directory && directory->kind == IconFileKind::Icon;
    // A file that is no icon file answers 1 for both; an icon file counts its one icon or none.
    if (!iconFile && (count != 1 || icon != 1)) std::abort();
    if (iconFile && count > 1) std::abort();
    if (iconFile && icon != 0 && !DestroyIcon(icon)) std::abort();
    return 0;
}
