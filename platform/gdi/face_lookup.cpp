/*
 * Finds the font file for a family, weight and slant, asking the answers kept on disk first and
 * fontconfig only when none is usable. A lookup loads the library if needed, builds and matches a
 * pattern, then stores the result with the paths it depends on. One shared Fontconfig object holds
 * the library between lookups until UnloadFaceLookup or the end of the program releases it. Its
 * function pointers are valid only while the library is loaded, so Load must succeed before any of
 * them is called.
 */
#include "gdi/face_lookup.h"

#include "gdi/kept_lookups.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <link.h>
#include <malloc.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
    decltype(&FcConfigGetConfigFiles) configFiles = nullptr;
    decltype(&FcConfigGetConfigDirs) configDirs = nullptr;
    decltype(&FcConfigGetFontDirs) fontDirs = nullptr;
    decltype(&FcStrListNext) listNext = nullptr;
    decltype(&FcStrListDone) listDone = nullptr;
    bool used = false;      // a lookup was made since the library was loaded
    int64_t loadedAtNs = 0; // fontconfig reads its files after this moment of the real-time clock

    ~Fontconfig() { Unload(); }

    // The cast takes its type from the field passed in and nothing checks it against the name, so
    // field and symbol must belong together.
    template <typename F> bool Find(F& call, const char* name) {
        call = reinterpret_cast<F>(dlsym(library, name));
        return call != nullptr;
    }

    // All or nothing: a single missing symbol closes the library again, so a non-null handle means
    // that every pointer is set. After a failure the next call tries afresh.
    bool Load() {
        if (library != nullptr) return true;
        // Taken before the library is opened, so that the moment precedes every read of the
        // configuration.
        loadedAtNs = RealTimeNs();
        library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        if (Find(patternCreate, "FcPatternCreate") && Find(patternDestroy, "FcPatternDestroy") &&
            Find(addString, "FcPatternAddString") && Find(addInteger, "FcPatternAddInteger") &&
            Find(addBool, "FcPatternAddBool") && Find(configSubstitute, "FcConfigSubstitute") &&
            Find(defaultSubstitute, "FcDefaultSubstitute") && Find(fontMatch, "FcFontMatch") &&
            Find(getString, "FcPatternGetString") && Find(getInteger, "FcPatternGetInteger") &&
            Find(fini, "FcFini") && Find(configFiles, "FcConfigGetConfigFiles") &&
            Find(configDirs, "FcConfigGetConfigDirs") && Find(fontDirs, "FcConfigGetFontDirs") &&
            Find(listNext, "FcStrListNext") && Find(listDone, "FcStrListDone"))
            return true;
        dlclose(library);
        library = nullptr;
        return false;
    }

    // Everything the answers of the loaded configuration depend on: its files and folders, the
    // user's configuration files that would be read if they were there, every font folder, and
    // the library itself.
    std::vector<std::string> DependsOn() const {
        std::vector<std::string> paths;
        // With withFolder, a file is preceded by its folder: /etc/fonts/fonts.conf adds /etc/fonts
        // and then the file itself. Items are copied into strings because listDone frees the list.
        auto add = [&](FcStrList* list, bool withFolder) {
            if (list == nullptr) return;
            while (FcChar8* item = listNext(list)) {
                std::string path = reinterpret_cast<const char*>(item);
                if (withFolder && path.find('/') != std::string::npos)
                    paths.push_back(path.substr(0, path.find_last_of('/')));
                paths.push_back(std::move(path));
            }
            listDone(list);
        };
        add(configFiles(nullptr), true);
        add(configDirs(nullptr), false);
        add(fontDirs(nullptr), false);
        const char* home = std::getenv("HOME");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // Only an absolute XDG_CONFIG_HOME counts; unset or relative, it gives way to .config
        // under HOME. With HOME=/home/u and no XDG_CONFIG_HOME, the first path added is
        // /home/u/.config/fontconfig.
        if (config != nullptr && config[0] == '/')
            paths.push_back(std::string(config) + "/fontconfig");
        if (home != nullptr && home[0] == '/') {
            if (config == nullptr || config[0] != '/')
                paths.push_back(std::string(home) + "/.config/fontconfig");
            paths.push_back(std::string(home) + "/.fonts.conf");
            paths.push_back(std::string(home) + "/.fonts.conf.d");
        }
        link_map* map = nullptr;
        // The link map gives the path the loader really opened, where dlopen was given a bare
        // name.
        if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
            paths.push_back(map->l_name);
        return paths;
    }

    // The order matters: fini is code inside the library and must run before dlclose. No pattern
    // may be alive by then, since its deleter calls into the library too.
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

// The question a lookup is kept under, and its answer: the face's index and its file.
std::string FaceQuestion(const std::string& family, bool bold, bool italic) {
    // A bold upright Liberation Sans gives "face 1 0 Liberation Sans". The family comes last
    // because it may contain spaces.
    return std::string("face ") + (bold ? "1 " : "0 ") + (italic ? "1 " : "0 ") + family;
}

// Splits at the first space, so "0 /fonts/My Face.ttf" gives index 0 and keeps the space in the
// path. A missing path or an index that is not wholly a number, such as "2x", gives none.
std::optional<FaceFile> FaceAnswer(const std::string& answer) {
    size_t space = answer.find(' ');
    if (space == std::string::npos || space + 1 == answer.size()) return std::nullopt;
    FaceFile face{answer.substr(space + 1), 0};
    auto [end, error] = std::from_chars(answer.data(), answer.data() + space, face.index);
    if (error != std::errc() || end != answer.data() + space) return std::nullopt;
    return face;
}

} // namespace

// A kept answer that cannot be read falls through to fontconfig. Failures return before
// KeepAnswerNow, so only faces that were found are stored.
std::optional<FaceFile> LookUpFaceFile(const std::string& family, bool bold, bool italic) {
    const std::string question = FaceQuestion(family, bold, italic);
    if (auto answer = KeptAnswerNow(question))
        if (auto kept = FaceAnswer(*answer)) return kept;
    auto& fc = Library();
    if (!fc.Load()) return std::nullopt;
    // Set before the first fontconfig call, so that Unload also runs fini after a lookup that
    // returns early.
    fc.used = true;
    auto destroy = [&fc](FcPattern* p) { fc.patternDestroy(p); };
    std::unique_ptr<FcPattern, decltype(destroy)> pattern(fc.patternCreate(), destroy);
    if (!pattern) return std::nullopt;
    fc.addString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc.addInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.addInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.addBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the configuration's rules first, then
    // defaults for whatever is still unset.
    fc.configSubstitute(nullptr, pattern.get(), FcMatchPattern);
    fc.defaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(destroy)> match(
        fc.fontMatch(nullptr, pattern.get(), &result), destroy);
    // Will point into the match pattern, so the path is copied into found before that pattern is
    // destroyed.
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || fc.getString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    // The result may be ignored: without an index in the pattern, index stays 0.
    fc.getInteger(match.get(), FC_INDEX, 0, &index);
    FaceFile found{reinterpret_cast<const char*>(file), index};
    std::vector<std::string> dependsOn = fc.DependsOn();
    // The chosen file is added as well, since the answer names it directly.
    dependsOn.push_back(found.path);
    KeepAnswerNow(question, std::to_string(index) + " " + found.path, dependsOn, fc.loadedAtNs);
    return found;
}

void UnloadFaceLookup() {
    // The next burst of lookups checks the kept answers afresh.
    ForgetKeptAnswers();
    auto& fc = Library();
    // Lookups answered from disk never load the library; then there is nothing to unload and the
    // heap trim is skipped.
    if (fc.library == nullptr) return;
    fc.Unload();
    // The configuration's many small blocks leave the heap's top free, but glibc keeps it mapped
    // until asked.
    malloc_trim(0);
}

} // namespace win16::gdi
