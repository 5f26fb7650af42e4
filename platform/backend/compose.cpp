// Composing the screen from a scene. Items come front first, so they are drawn in reverse; an item
// whose surface is smaller than its rectangle (USER resizes the surface just after the rectangle)
// contributes only the pixels it has. A shaped item (a desktop icon) leaves what lies beneath it
// where its shape is clear.
#include "backend/compose.h"

#include <algorithm>
#include <cstring>

namespace win16::backend {

gdi::Surface ComposeScreen(const Scene& scene) {
    gdi::Surface screen(std::max(scene.screenWidth, 0), std::max(scene.screenHeight, 0),
                        scene.desktopColor);
    for (auto it = scene.items.rbegin(); it != scene.items.rend(); ++it) {
        const SceneItem& item = *it;
        if (!item.surface) continue;
        const gdi::Surface& source = *item.surface;
        if (source.pixels.size() < static_cast<size_t>(std::max(source.width, 0)) *
                                       static_cast<size_t>(std::max(source.height, 0))) {
            continue; // a surface without all its pixels is never read past its end
        }
        int width = std::min<int>(item.rect.right - item.rect.left, source.width);
        int height = std::min<int>(item.rect.bottom - item.rect.top, source.height);
        int left = std::max<int>(item.rect.left, 0);
        int top = std::max<int>(item.rect.top, 0);
        int right = std::min<int>(item.rect.left + width, screen.width);
        int bottom = std::min<int>(item.rect.top + height, screen.height);
        if (left >= right || top >= bottom) continue;
        const std::vector<uint8_t>* shape = item.shape.get();
        if (shape != nullptr && shape->size() != source.pixels.size()) shape = nullptr;
        for (int y = top; y < bottom; ++y) {
            const uint32_t* from = source.pixels.data() +
                                   static_cast<size_t>(y - item.rect.top) * source.width +
                                   (left - item.rect.left);
            if (shape == nullptr) {
                std::memcpy(&screen.At(left, y), from, sizeof(uint32_t) * (right - left));
                continue;
            }
            const uint8_t* covers = shape->data() + (from - source.pixels.data());
            for (int x = left; x < right; ++x)
                if (covers[x - left] != 0) screen.At(x, y) = from[x - left];
        }
    }
    return screen;
}

} // namespace win16::backend
