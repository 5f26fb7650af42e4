/*
 * Loads FreeType at run time and hands out its functions as a table of pointers, so that it can be
 * unloaded again. One static record holds the library handle, the table and the time of last use,
 * and every function here works on it. OpenFreeType fills the record on first use and later
 * returns the same table; CloseFreeType empties it, which leaves null calls behind any pointer
 * still kept.
 */
#include "gdi/freetype_library.h"

#include <dlfcn.h>
#include <link.h>

#include <type_traits>

namespace win16::gdi {
namespace {

struct Loaded {
    void* handle = nullptr;
    FreeType calls;
    bool used = false; // since the last check
    uint64_t lastUse = 0;

    template <typename F> bool Find(F& call, const char* name) {
        call = reinterpret_cast<F>(dlsym(handle, name));
        return call != nullptr;
    }

    bool FindAll() {
        FreeType& c = calls;
        return Find(c.initFreeType, "FT_Init_FreeType") &&
               Find(c.doneFreeType, "FT_Done_FreeType") && Find(c.newFace, "FT_New_Face") &&
               Find(c.doneFace, "FT_Done_Face") && Find(c.setCharSize, "FT_Set_Char_Size") &&
               Find(c.getSfntTable, "FT_Get_Sfnt_Table") &&
               Find(c.getCharIndex, "FT_Get_Char_Index") && Find(c.loadGlyph, "FT_Load_Glyph") &&
               Find(c.renderGlyph, "FT_Render_Glyph") &&
               Find(c.embolden, "FT_GlyphSlot_Embolden") && Find(c.oblique, "FT_GlyphSlot_Oblique");
    }

    // The order matters: doneFreeType is code inside the library, so it must run before dlclose
    // unmaps it. Clearing the table makes a second Close do nothing.
    void Close() {
        if (calls.library != nullptr) calls.doneFreeType(calls.library);
        calls = FreeType{};
        if (handle != nullptr) dlclose(handle);
        handle = nullptr;
    }
};

// Never destroyed: at exit the font cache's statics, made before it, end their faces after it.
Loaded& Library() {
    static_assert(std::is_trivially_destructible_v<Loaded>);
    static Loaded loaded;
    return loaded;
}

} // namespace

const FreeType* OpenFreeType() {
    Loaded& l = Library();
    // There is no clock here, so the call only leaves a mark that the next FreeTypeUnusedFor turns
    // into a time.
    l.used = true;
    if (l.calls.library != nullptr) return &l.calls;
    l.handle = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    if (l.handle == nullptr || !l.FindAll() || l.calls.initFreeType(&l.calls.library) != 0) {
        // A failed start leaves no library object to end, and with a symbol missing doneFreeType
        // may be null; a null library makes Close skip that call and only unload.
        l.calls.library = nullptr;
        l.Close();
        return nullptr;
    }
    return &l.calls;
}

std::string FreeTypeLibraryFile() {
    link_map* map = nullptr;
    void* handle = Library().handle;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr)
        return {};
    // Returned as a copy, because the link map's string goes away when the library is unloaded.
    return map->l_name;
}

bool FreeTypeUnusedFor(uint64_t now, uint64_t ms) {
    Loaded& l = Library();
    if (l.calls.library == nullptr) return false;
    // With `ms` 2000, a check at 5000 that finds the mark stores 5000; one at 6999 is still false,
    // one at 7000 true. A clock that went back restarts the wait, as the unsigned difference below
    // would wrap to a huge value.
    if (l.used || now < l.lastUse) {
        l.used = false;
        l.lastUse = now;
        return false;
    }
    return now - l.lastUse >= ms;
}

void DoneFace(FT_Face face) {
    const FreeType& calls = Library().calls;
    if (calls.library != nullptr) calls.doneFace(face);
}

void CloseFreeType() {
    Library().Close();
}

} // namespace win16::gdi
