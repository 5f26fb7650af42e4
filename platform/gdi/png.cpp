// Writing surfaces as PNG files (screenshots and the tests' pictures), 8-bit RGB through libpng.
// libpng and zlib are loaded for each file and let go after it: a program takes few pictures, and
// otherwise only FreeType needs them, which loads them itself.
#include "gdi/surface.h"

#include <dlfcn.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

namespace win16::gdi {
namespace {

struct Closer {
    void operator()(void* library) const { dlclose(library); }
};

} // namespace

bool WritePng(const Surface& surface, const std::filesystem::path& file) {
    if (surface.width <= 0 || surface.height <= 0) return false;
    std::unique_ptr<void, Closer> library(dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL));
    if (!library) return false;
    auto write = reinterpret_cast<decltype(&png_image_write_to_file)>(
        dlsym(library.get(), "png_image_write_to_file"));
    auto release =
        reinterpret_cast<decltype(&png_image_free)>(dlsym(library.get(), "png_image_free"));
    if (write == nullptr || release == nullptr) return false;
    std::vector<png_byte> rgb(static_cast<size_t>(surface.width) * surface.height * 3);
    for (size_t i = 0; i < surface.pixels.size(); ++i) {
        uint32_t p = surface.pixels[i];
        rgb[i * 3] = static_cast<png_byte>(p >> 16);
        rgb[i * 3 + 1] = static_cast<png_byte>(p >> 8);
        rgb[i * 3 + 2] = static_cast<png_byte>(p);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_RGB;
    int written = write(&image, file.c_str(), 0, rgb.data(), surface.width * 3, nullptr);
    release(&image);
    return written != 0;
}

} // namespace win16::gdi
