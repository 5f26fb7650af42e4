// Loading the SDL backend's library. It is looked for in the folder that libwin16.so itself was
// loaded from, found through dladdr, which holds both in the build tree (bin/) and in an install
// (lib/postlet/), wherever the install was moved; the loader's own search by bare name is only the
// fallback when that folder cannot be told.
#include "backend/sdl_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace win16::backend {
namespace {

std::filesystem::path OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadSdlBackend), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

} // namespace

void* OpenPlatformLibrary(const char* name, std::string& error) {
    std::filesystem::path folder = OwnFolder();
    std::string file = folder.empty() ? std::string(name) : (folder / name).string();
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : file + ": cannot be loaded";
    }
    return library;
}

std::unique_ptr<Backend> LoadSdlBackend(std::string& error) {
    // Loaded once; the handle is never closed, as the backend's code must outlive every backend.
    static void* library = nullptr;
    if (library == nullptr) library = OpenPlatformLibrary(kSdlLibraryName, error);
    if (library == nullptr) return nullptr;
    auto create = reinterpret_cast<CreateSdlBackendFunction>(dlsym(library, kSdlCreateSymbol));
    if (create == nullptr) {
        error = std::string(kSdlLibraryName) + " has no " + kSdlCreateSymbol;
        return nullptr;
    }
    return std::unique_ptr<Backend>(create(&error));
}

} // namespace win16::backend
