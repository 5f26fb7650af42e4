// Icons, cursors and bitmaps of modules: LoadIcon, LoadCursor, LoadBitmap, DestroyIcon and
// DrawIcon, and the icon objects behind their handles.
//
// An icon object holds a 32 x 32 colour image, its AND mask and the name it was loaded by. As in
// Windows, loading the same icon resource of a module again answers the same handle; each load
// is matched by a DestroyIcon, and the object goes with the last one. The system's icons and
// cursors (instance 0) are shared by everyone and outlive every DestroyIcon. LoadBitmap makes a
// new bitmap on every call, which the caller deletes with DeleteObject.
#include <windows.h>

#include <win16/resource.h>

#include "gdi/display.h"
#include "gdi/surface.h"
#include "kernel/ansi_case.h"
#include "user/dib.h"
#include "user/icon_internal.h"
#include "user/system_art.h"
#include <win16/handle_table.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace win16::user {
namespace {

struct IconObject {
    std::string name;
    std::shared_ptr<gdi::Surface> color;
    std::shared_ptr<gdi::Surface> mask;
    POINT hotspot{};
    bool shared = false; // a system icon or cursor
    int loads = 1;
    std::pair<HINSTANCE, std::string> key; // of a loaded resource; empty name for others
    // The images as GDI bitmaps of the display, made on the first DrawIcon.
    HBITMAP colorBitmap = 0;
    HBITMAP maskBitmap = 0;
    // The icon as a host picture with alpha, made when a host window first shows it.
    std::shared_ptr<const gdi::Surface> picture;
};

struct IconState {
    HandleTable<IconObject> icons;
    // Loaded resources and system art, by module (0 for the system) and upper-case name.
    std::map<std::pair<HINSTANCE, std::string>, HICON> loaded;
};

IconState& State() {
    static IconState state;
    return state;
}

bool IsIntegerName(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

WORD IdOf(LPCSTR name) {
    return static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
}

// The name as the program gave it; integer ids as "#123".
std::string DisplayName(LPCSTR name) {
    if (IsIntegerName(name)) return std::string("#").append(std::to_string(IdOf(name)));
    return name;
}

std::string UpperName(LPCSTR name) {
    std::string text = DisplayName(name);
    for (char& c : text)
        c = static_cast<char>(kernel::AnsiUpperChar(static_cast<unsigned char>(c)));
    return text;
}

// Nearest-neighbour scaling, for images that are not 32 x 32.
gdi::Surface Scaled(const gdi::Surface& source) {
    if (source.width == kIconSize && source.height == kIconSize) return source;
    gdi::Surface out(kIconSize, kIconSize, 0);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            out.At(x, y) = source.At(x * source.width / kIconSize, y * source.height / kIconSize);
    return out;
}

HICON AddIcon(const IconImage& image, std::string name) {
    auto icon = std::make_unique<IconObject>();
    icon->name = std::move(name);
    icon->color = std::make_shared<gdi::Surface>(Scaled(image.color));
    icon->mask = std::make_shared<gdi::Surface>(Scaled(image.mask));
    icon->hotspot = POINT{static_cast<int16_t>(image.hotspot.x * kIconSize / image.color.width),
                          static_cast<int16_t>(image.hotspot.y * kIconSize / image.color.height)};
    return State().icons.Add(std::move(icon));
}

// A loaded icon or cursor: the same handle for the same module and name while it lives.
HICON Remembered(HINSTANCE module, const std::string& name) {
    auto& state = State();
    auto found = state.loaded.find({module, name});
    if (found == state.loaded.end()) return 0;
    IconObject* icon = state.icons.Get(found->second);
    if (icon == nullptr) return 0;
    if (!icon->shared) ++icon->loads;
    return found->second;
}

HICON Remember(HICON handle, HINSTANCE module, std::string name, bool shared) {
    if (handle == 0) return 0;
    IconObject* icon = State().icons.Get(handle);
    icon->shared = shared;
    icon->key = {module, name};
    State().loaded[{module, std::move(name)}] = handle;
    return handle;
}

HICON LoadSystemArt(std::optional<SystemArt> art) {
    if (!art) return 0;
    if (HICON known = Remembered(0, art->name)) return known;
    auto image = ReadBestIconImage(art->file, PreferredIconBits());
    if (!image) return 0;
    return Remember(AddIcon(*image, art->name), 0, art->name, true);
}

HICON LoadModuleArt(HINSTANCE instance, LPCSTR name, WORD type) {
    if (name == nullptr) return 0;
    std::string key = std::to_string(type) + ":" + UpperName(name);
    if (HICON known = Remembered(instance, key)) return known;
    const Win16Resource* resource = FindModuleResource(instance, name, type);
    if (resource == nullptr) return 0;
    FileBytes bytes(static_cast<const uint8_t*>(resource->data), resource->size);
    auto image = ReadBestIconImage(bytes, PreferredIconBits());
    if (!image) return 0;
    return Remember(AddIcon(*image, DisplayName(name)), instance, std::move(key), false);
}

// The icon's images as bitmaps of the display, for GDI's blits.
bool EnsureBitmaps(IconObject& icon) {
    if (icon.colorBitmap == 0)
        icon.colorBitmap =
            gdi::CreateBitmapFromSurface(std::make_shared<gdi::Surface>(*icon.color));
    if (icon.maskBitmap == 0)
        icon.maskBitmap = gdi::CreateBitmapFromSurface(std::make_shared<gdi::Surface>(*icon.mask));
    return icon.colorBitmap != 0 && icon.maskBitmap != 0;
}

} // namespace

int PreferredIconBits() {
    return gdi::Display().colors <= 16 ? 4 : 8;
}

std::string IconName(HICON icon) {
    const IconObject* object = State().icons.Get(icon);
    return object != nullptr ? object->name : std::string();
}

bool DrawIconOn(gdi::Surface& surface, int x, int y, HICON icon) {
    const IconObject* object = State().icons.Get(icon);
    if (object == nullptr) return false;
    const gdi::Surface& color = *object->color;
    const gdi::Surface& mask = *object->mask;
    for (int row = 0; row < color.height; ++row) {
        for (int col = 0; col < color.width; ++col) {
            if (!surface.Contains(x + col, y + row)) continue;
            uint32_t& pixel = surface.At(x + col, y + row);
            pixel = ((pixel & mask.At(col, row)) ^ color.At(col, row)) & 0x00FFFFFF;
        }
    }
    return true;
}

std::shared_ptr<const gdi::Surface> IconPicture(HICON icon) {
    IconObject* object = State().icons.Get(icon);
    if (object == nullptr) return nullptr;
    if (!object->picture) {
        const gdi::Surface& color = *object->color;
        const gdi::Surface& mask = *object->mask;
        auto picture = std::make_shared<gdi::Surface>(color.width, color.height, 0);
        for (int row = 0; row < color.height; ++row) {
            for (int col = 0; col < color.width; ++col) {
                uint32_t c = color.At(col, row) & 0x00FFFFFF;
                // Where the mask lets the background through, only an inverting pixel (a colour
                // XORed onto it) shows anything; a picture has no background to invert, so it
                // shows the colour itself.
                bool clear = (mask.At(col, row) & 0x00FFFFFF) != 0 && c == 0;
                picture->At(col, row) = clear ? 0 : 0xFF000000 | c;
            }
        }
        object->picture = std::move(picture);
    }
    return object->picture;
}

HICON CreateIconObject(const IconImage& image, std::string name) {
    if (image.color.width <= 0 || image.color.height <= 0 ||
        image.mask.width != image.color.width || image.mask.height != image.color.height)
        return 0;
    return AddIcon(image, std::move(name));
}

} // namespace win16::user

using win16::user::State;

HICON WINAPI LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (instance == 0) {
        if (name == nullptr || !win16::user::IsIntegerName(name)) return 0;
        return win16::user::LoadSystemArt(win16::user::SystemIconArt(win16::user::IdOf(name)));
    }
    return win16::user::LoadModuleArt(instance, name, RT_ICON);
}

HCURSOR WINAPI LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance == 0) {
        if (name == nullptr || !win16::user::IsIntegerName(name)) return 0;
        return win16::user::LoadSystemArt(win16::user::SystemCursorArt(win16::user::IdOf(name)));
    }
    return win16::user::LoadModuleArt(instance, name, RT_CURSOR);
}

BOOL WINAPI DestroyIcon(HICON icon) {
    auto& state = State();
    win16::user::IconObject* object = state.icons.Get(icon);
    if (object == nullptr) return FALSE;
    if (object->shared || --object->loads > 0) return TRUE;
    if (object->colorBitmap != 0) DeleteObject(object->colorBitmap);
    if (object->maskBitmap != 0) DeleteObject(object->maskBitmap);
    if (!object->key.second.empty()) state.loaded.erase(object->key);
    state.icons.Remove(icon);
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    win16::user::IconObject* object = State().icons.Get(icon);
    if (object == nullptr || dc == 0 || !win16::user::EnsureBitmaps(*object)) return FALSE;
    HDC memory = CreateCompatibleDC(dc);
    if (memory == 0) return FALSE;
    int width = object->color->width;
    int height = object->color->height;
    // The mask clears what the icon covers and keeps what shows through; the colours are then
    // XORed in, so that a set mask bit with colour inverts the screen, as in Windows.
    HGDIOBJ previous = SelectObject(memory, object->maskBitmap);
    BOOL done = BitBlt(dc, x, y, width, height, memory, 0, 0, SRCAND);
    SelectObject(memory, object->colorBitmap);
    done = BitBlt(dc, x, y, width, height, memory, 0, 0, SRCINVERT) && done;
    SelectObject(memory, previous);
    DeleteDC(memory);
    return done;
}

HBITMAP WINAPI LoadBitmap(HINSTANCE instance, LPCSTR name) {
    if (instance == 0 || name == nullptr) return 0;
    const Win16Resource* resource = FindModuleResource(instance, name, RT_BITMAP);
    if (resource == nullptr) return 0;
    win16::user::FileBytes bytes(static_cast<const uint8_t*>(resource->data), resource->size);
    auto picture = win16::user::ReadBmpFile(bytes);
    if (!picture) return 0;
    return win16::gdi::CreateBitmapFromSurface(
        std::make_shared<win16::gdi::Surface>(std::move(*picture)));
}
