#include "gdi/face_lookup.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <memory>

namespace win16::gdi {
namespace {

// The fontconfig calls of a lookup, from the loaded library.
struct Fontconfig {
    void* library = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddString) addString = nullptr;
    decltype(&FcPatternAddInteger) addInteger = nullptr;
    decltype(&FcPatternAddBool) addBool = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcPatternGetString) getString = nullptr;
    decltype(&FcPatternGetInteger) getInteger = nullptr;
    decltype(&FcFini) fini = nullptr;
    bool used = false; // a lookup was made since the library was loaded

    ~Fontconfig() { Unload(); }

    template <typename F> bool Find(F& call, const char* name) {
        call = reinterpret_cast<F>(dlsym(library, name));
        return call != nullptr;
    }

    bool Load() {
        if (library != nullptr) return true;
        library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        if (Find(patternCreate, "FcPatternCreate") && Find(patternDestroy, "FcPatternDestroy") &&
            Find(addString, "FcPatternAddString") && Find(addInteger, "FcPatternAddInteger") &&
            Find(addBool, "FcPatternAddBool") && Find(configSubstitute, "FcConfigSubstitute") &&
            Find(defaultSubstitute, "FcDefaultSubstitute") && Find(fontMatch, "FcFontMatch") &&
            Find(getString, "FcPatternGetString") && Find(getInteger, "FcPatternGetInteger") &&
            Find(fini, "FcFini"))
            return true;
        dlclose(library);
        library = nullptr;
        return false;
    }

    void Unload() {
        if (library == nullptr) return;
        // fontconfig keeps its configuration until told to let it go.
        if (used) fini();
        used = false;
        dlclose(library);
        library = nullptr;
    }
};

Fontconfig& Library() {
    static Fontconfig fontconfig;
    return fontconfig;
}

} // namespace

std::optional<FaceFile> LookUpFaceFile(const std::string& family, bool bold, bool italic) {
    auto& fc = Library();
    if (!fc.Load()) return std::nullopt;
    fc.used = true;
    auto destroy = [&fc](FcPattern* p) { fc.patternDestroy(p); };
    std::unique_ptr<FcPattern, decltype(destroy)> pattern(fc.patternCreate(), destroy);
    if (!pattern) return std::nullopt;
    fc.addString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc.addInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.addInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.addBool(pattern.get(), FC_SCALABLE, FcTrue);
    fc.configSubstitute(nullptr, pattern.get(), FcMatchPattern);
    fc.defaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(destroy)> match(
        fc.fontMatch(nullptr, pattern.get(), &result), destroy);
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || fc.getString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    fc.getInteger(match.get(), FC_INDEX, 0, &index);
    return FaceFile{reinterpret_cast<const char*>(file), index};
}

void UnloadFaceLookup() {
    auto& fc = Library();
    if (fc.library == nullptr) return;
    fc.Unload();
    // The configuration's many small blocks leave the heap's top free, but glibc keeps it mapped
    // until asked.
    malloc_trim(0);
}

} // namespace win16::gdi
