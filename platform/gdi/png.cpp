// Writing surfaces as PNG files (screenshots and the tests' pictures), 8-bit RGB through libpng.
#include "gdi/surface.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace win16::gdi {

bool WritePng(const Surface& surface, const std::filesystem::path& file) {
    if (surface.width <= 0 || surface.height <= 0) return false;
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
    int written =
        png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), surface.width * 3, nullptr);
    png_image_free(&image);
    return written != 0;
}

} // namespace win16::gdi
