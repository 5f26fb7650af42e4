// Host windows for scene items. A window is created hidden at its place and then shown, so it
// never flashes elsewhere; it is moved, resized and re-titled as its item changes and destroyed
// when the item leaves the scene. Pixels are put on a window only when they differ from what it
// shows, so presenting an unchanged scene costs a comparison and no traffic to the host.
//
// Stacking follows the scene: the host's order is tracked, and only the windows in front of the
// longest back part that is already in order are raised, back to front. The active item gets the
// host's focus when it becomes active. What kind of window each one is, and its icon and shape,
// are window_kinds.h's.
#include "backend/sdl/host_windows.h"

#include "backend/compose.h"
#include "backend/sdl/window_kinds.h"
#include "kernel/codepage.h"

#include <algorithm>
#include <climits>
#include <set>

namespace win16::backend {
namespace {

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

int16_t Coordinate(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

HostWindows::HostWindows(bool screenMode) : screenMode_(screenMode) {
    wakeWindow_.reset(SDL_CreateWindow(
        "", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR));
}

HostWindows::~HostWindows() = default;

bool HostWindows::Present(const Scene& scene) {
    return screenMode_ ? PresentScreen(scene) : PresentItems(scene);
}

HostWindows::HostWindow* HostWindows::Create(const SceneItem& item) {
    SDL_Window* window = CreateItemWindow(item);
    if (window == nullptr) return nullptr;
    HostWindow& host = items_[item.id];
    host.window.reset(window);
    host.windowId = SDL_GetWindowID(window);
    host.rect = item.rect;
    host.role = item.role;
    host.title = item.title;
    Dress(host, item);
    // A shaped window is made off the screen; it goes to its place once it has its shape.
    if (SDL_IsShapedWindow(window) == SDL_TRUE)
        SDL_SetWindowPosition(window, item.rect.left, item.rect.top);
    SDL_ShowWindow(window);
    // A window that the host maps goes on top of the others.
    stack_.insert(stack_.begin(), item.id);
    return &host;
}

void HostWindows::Dress(HostWindow& host, const SceneItem& item) {
    SDL_Window* window = host.window.get();
    auto owner = items_.find(item.owner);
    SDL_Window* ownerWindow = item.owner != 0 && owner != items_.end() && owner->first != item.id
                                  ? owner->second.window.get()
                                  : nullptr;
    Uint32 ownerId = ownerWindow != nullptr ? SDL_GetWindowID(ownerWindow) : 0;
    if (item.role == SceneItem::Role::Dialog && ownerId != host.ownerWindowId) {
        SetItemOwner(window, ownerWindow);
        host.ownerWindowId = ownerId;
    }
    if (item.picture && item.picture != host.picture) {
        SetItemPicture(window, *item.picture);
        host.picture = item.picture;
    }
    if (item.shape && *item.shape != host.shape &&
        SetItemShape(window, *item.shape, Width(item.rect), Height(item.rect))) {
        host.shape = *item.shape;
    }
}

bool HostWindows::PresentItems(const Scene& scene) {
    std::set<uint32_t> present;
    bool made = false;
    for (const SceneItem& item : scene.items) {
        if (!item.surface || Width(item.rect) <= 0 || Height(item.rect) <= 0) continue;
        if (!present.insert(item.id).second) continue;
        auto found = items_.find(item.id);
        // A window's kind is fixed when its host window is made, so a window that became an icon
        // (or the other way round) gets a new one.
        if (found != items_.end() && found->second.role != item.role) {
            std::erase(stack_, item.id);
            items_.erase(found);
            found = items_.end();
        }
        bool fresh = found == items_.end();
        HostWindow* host = fresh ? Create(item) : &found->second;
        made = made || fresh;
        if (host == nullptr) continue;
        bool resized = false;
        if (!fresh) {
            SDL_Window* window = host->window.get();
            if (item.rect.left != host->rect.left || item.rect.top != host->rect.top) {
                SDL_SetWindowPosition(window, item.rect.left, item.rect.top);
            }
            if (Width(item.rect) != Width(host->rect) || Height(item.rect) != Height(host->rect)) {
                SDL_SetWindowSize(window, Width(item.rect), Height(item.rect));
                resized = true;
            }
            if (item.title != host->title) {
                SDL_SetWindowTitle(window, kernel::Utf8FromAnsi(item.title).c_str());
            }
            host->rect = item.rect;
            host->title = item.title;
            Dress(*host, item);
        }
        Show(*host, *item.surface, fresh || resized);
    }
    for (auto it = items_.begin(); it != items_.end();) {
        if (present.contains(it->first)) {
            ++it;
        } else {
            std::erase(stack_, it->first);
            it = items_.erase(it);
        }
    }
    Restack(scene);
    return made;
}

void HostWindows::Restack(const Scene& scene) {
    std::vector<uint32_t> wanted;
    uint32_t active = 0;
    for (const SceneItem& item : scene.items) {
        if (!items_.contains(item.id) || std::ranges::find(wanted, item.id) != wanted.end()) {
            continue;
        }
        wanted.push_back(item.id);
        if (item.active && active == 0) active = item.id;
    }
    size_t inOrder = 0;
    while (inOrder < wanted.size() && inOrder < stack_.size() &&
           wanted[wanted.size() - 1 - inOrder] == stack_[stack_.size() - 1 - inOrder]) {
        ++inOrder;
    }
    size_t raise = wanted.size() - inOrder;
    for (size_t i = raise; i-- > 0;) SDL_RaiseWindow(items_.at(wanted[i]).window.get());
    stack_ = wanted;

    if (active != 0 && active != activeItem_) {
        // Raising asks the window manager to activate the window; the active item is normally
        // the front one, and otherwise is not raised over the ones in front. It takes the focus
        // itself as well, since without a window manager nobody would give it.
        SDL_Window* window = items_.at(active).window.get();
        if (wanted.front() == active && raise == 0) SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
    activeItem_ = active;
}

bool HostWindows::IsPopup(Uint32 windowId) const {
    for (const auto& [id, host] : items_)
        if (host.windowId == windowId) return host.role == SceneItem::Role::Popup;
    return false;
}

void HostWindows::FocusActive() {
    auto found = items_.find(activeItem_);
    if (found != items_.end()) SDL_SetWindowInputFocus(found->second.window.get());
}

bool HostWindows::PresentScreen(const Scene& scene) {
    if (scene.screenWidth <= 0 || scene.screenHeight <= 0) return false;
    bool force = false, made = false;
    const SceneItem* named = nullptr;
    for (const SceneItem& item : scene.items) {
        if (item.active) {
            named = &item;
            break;
        }
    }
    if (named == nullptr && !scene.items.empty()) named = &scene.items.front();
    screenItem_ = named != nullptr ? named->id : 0;
    activeItem_ = named != nullptr && named->active ? named->id : 0;

    if (!screen_.window) {
        std::string title = named != nullptr ? named->title : std::string();
        SDL_Window* window = SDL_CreateWindow(
            kernel::Utf8FromAnsi(title).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
            scene.screenWidth, scene.screenHeight, SDL_WINDOW_HIDDEN);
        if (window == nullptr) return false;
        screen_.window.reset(window);
        screen_.windowId = SDL_GetWindowID(window);
        screen_.title = title;
        screen_.rect = {0, 0, Coordinate(scene.screenWidth), Coordinate(scene.screenHeight)};
        SDL_ShowWindow(window);
        force = made = true;
    }
    if (Width(screen_.rect) != scene.screenWidth || Height(screen_.rect) != scene.screenHeight) {
        SDL_SetWindowSize(screen_.window.get(), scene.screenWidth, scene.screenHeight);
        screen_.rect = {0, 0, Coordinate(scene.screenWidth), Coordinate(scene.screenHeight)};
        force = true;
    }
    if (named != nullptr && named->title != screen_.title) {
        SDL_SetWindowTitle(screen_.window.get(), kernel::Utf8FromAnsi(named->title).c_str());
        screen_.title = named->title;
    }
    // The one window stands for the program: it carries the picture of the window it names.
    if (named != nullptr && named->picture && named->picture != screen_.picture) {
        SetItemPicture(screen_.window.get(), *named->picture);
        screen_.picture = named->picture;
    }
    Show(screen_, ComposeScreen(scene), force);
    return made;
}

void HostWindows::Show(HostWindow& host, const gdi::Surface& surface, bool force) {
    if (!force && host.shownWidth == surface.width && host.shown == surface.pixels) return;
    SDL_Surface* target = SDL_GetWindowSurface(host.window.get());
    if (target == nullptr) return;
    bool complete = surface.width > 0 && surface.height > 0 &&
                    surface.pixels.size() == static_cast<size_t>(surface.width) * surface.height;
    if (!complete || surface.width < target->w || surface.height < target->h) {
        SDL_FillRect(target, nullptr, 0);
    }
    if (complete) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(surface.pixels.data()), surface.width, surface.height, 32,
            surface.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
        if (source != nullptr) {
            SDL_Rect area{0, 0, std::min(surface.width, target->w),
                          std::min(surface.height, target->h)};
            SDL_BlitSurface(source, &area, target, &area);
            SDL_FreeSurface(source);
        }
    }
    SDL_UpdateWindowSurface(host.window.get());
    host.shown = surface.pixels;
    host.shownWidth = surface.width;
}

std::optional<POINT> HostWindows::ScreenPoint(Uint32 windowId, int x, int y) const {
    if (screen_.window && screen_.windowId == windowId) return POINT{Coordinate(x), Coordinate(y)};
    for (const auto& [id, host] : items_) {
        if (host.windowId == windowId) {
            return POINT{Coordinate(host.rect.left + x), Coordinate(host.rect.top + y)};
        }
    }
    return std::nullopt;
}

std::optional<POINT> HostWindows::ScreenPointOfGlobal(int x, int y) const {
    // Each item's host window stands at its screen position, so the host's display is the screen.
    if (!screenMode_) return POINT{Coordinate(x), Coordinate(y)};
    if (!screen_.window) return std::nullopt;
    int left = 0, top = 0;
    SDL_GetWindowPosition(screen_.window.get(), &left, &top);
    return POINT{Coordinate(x - left), Coordinate(y - top)};
}

uint32_t HostWindows::ItemOf(Uint32 windowId) const {
    if (screen_.window && screen_.windowId == windowId) return screenItem_;
    for (const auto& [id, host] : items_) {
        if (host.windowId == windowId) return id;
    }
    return 0;
}

void HostWindows::Refresh(Uint32 windowId) {
    if (screen_.window && screen_.windowId == windowId) {
        SDL_UpdateWindowSurface(screen_.window.get());
        return;
    }
    for (auto& [id, host] : items_) {
        if (host.windowId == windowId) SDL_UpdateWindowSurface(host.window.get());
    }
}

} // namespace win16::backend
