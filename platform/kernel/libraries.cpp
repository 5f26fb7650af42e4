// Dynamic-link libraries: LoadLibrary, FreeLibrary and GetProcAddress over ELF shared objects that
// carry DLL file names.
//
// LoadLibrary tells its failures apart as Windows does: 2 when no file is found, 11 when the file
// is no library, 20 when it is a library that cannot be bound because something it needs is
// missing. The loader does not say which of these it met, so the file is inspected first: a file
// without the ELF magic, or an ELF file that is no shared object of this machine's kind, answers
// 11; a shared object of the right kind that the loader still refuses answers 20. A library is
// bound at once (RTLD_NOW), so a missing function of a dependency shows at load, not at call.
//
// Loading the same file again answers the same handle and counts a reference; FreeLibrary drops
// one and unloads the library when none is left. Libraries still loaded at exit stay mapped until
// the process ends, as the system's own loader leaves them.
#include <win16dll.h>
#include <windows.h>

#include "kernel/ansi_case.h"
#include "kernel/kernel_internal.h"
#include "kernel/library_search.h"
#include <win16/handle_table.h>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <link.h>
#include <vector>

namespace win16::kernel {
namespace {

constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kNotALibrary = 11;
constexpr HINSTANCE kLibraryInvalid = 20;

struct Library {
    void* object = nullptr;
    std::filesystem::path file;
    int references = 0;
};

struct LibraryState {
    HandleTable<Library> table;
    std::vector<HINSTANCE> handles; // every live handle, to find a library by its loaded object
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

// This layer's own ELF header as it is mapped: the class and machine every library must share.
const ElfW(Ehdr) * OwnHeader() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnHeader), &info) == 0) return nullptr;
    return static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
}

bool IsSharedObjectOfThisMachine(const std::filesystem::path& file) {
    ElfW(Ehdr) header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
    const auto* own = OwnHeader();
    if (own == nullptr) return false;
    return header.e_ident[EI_CLASS] == own->e_ident[EI_CLASS] &&
           header.e_ident[EI_DATA] == own->e_ident[EI_DATA] && header.e_type == ET_DYN &&
           header.e_machine == own->e_machine;
}

HINSTANCE FindLoaded(void* object) {
    for (HINSTANCE handle : State().handles)
        if (State().table.Get(handle)->object == object) return handle;
    return 0;
}

// Whether an address that dlsym found lies in the library itself: dlsym also searches the
// libraries a library depends on, and a Win16 DLL exports only its own entry points.
bool BelongsTo(void* object, const void* address) {
    link_map* own = nullptr;
    if (dlinfo(object, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return false;
    Dl_info info{};
    link_map* holder = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0)
        return false;
    return holder == own;
}

void* OwnSymbol(void* object, const char* name) {
    void* address = dlsym(object, name);
    return address != nullptr && BelongsTo(object, address) ? address : nullptr;
}

FARPROC FromExportTable(void* object, LPCSTR name) {
    const auto* table = static_cast<const Win16Export*>(OwnSymbol(object, WIN16_EXPORTS_SYMBOL));
    if (table == nullptr) return nullptr;
    bool byOrdinal = reinterpret_cast<uintptr_t>(name) < 0x10000;
    auto ordinal = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    for (const Win16Export* entry = table; entry->name != nullptr; ++entry) {
        if (byOrdinal ? entry->ordinal == ordinal : SameNameIgnoringCase(entry->name, name))
            return entry->proc;
    }
    return nullptr;
}

} // namespace

std::optional<std::filesystem::path> LibraryFile(HINSTANCE library) {
    const Library* loaded = State().table.Get(library);
    if (loaded == nullptr) return std::nullopt;
    return loaded->file;
}

} // namespace win16::kernel

using win16::kernel::State;

HINSTANCE WINAPI LoadLibrary(LPCSTR file) {
    using namespace win16::kernel;
    if (file == nullptr) return kFileNotFound;
    auto found = FindLibraryFile(file);
    if (!found) return kFileNotFound;
    if (!IsSharedObjectOfThisMachine(*found)) return kNotALibrary;

    void* object = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (object == nullptr) return kLibraryInvalid;
    if (HINSTANCE known = FindLoaded(object); known != 0) {
        // The loader counted this load too; one count of ours stands for all of them.
        dlclose(object);
        ++State().table.Get(known)->references;
        return known;
    }
    auto library = std::make_unique<Library>();
    library->object = object;
    library->file = *found;
    library->references = 1;
    HINSTANCE handle = State().table.Add(std::move(library));
    if (handle == 0) {
        dlclose(object);
        return 0; // out of memory, as Windows answers when its module table is full
    }
    State().handles.push_back(handle);
    return handle;
}

void WINAPI FreeLibrary(HINSTANCE library) {
    auto& state = State();
    auto* loaded = state.table.Get(library);
    if (loaded == nullptr) return;
    if (--loaded->references > 0) return;
    dlclose(loaded->object);
    state.table.Remove(library);
    std::erase(state.handles, library);
}

HMODULE WINAPI GetModuleHandle(LPCSTR name) {
    using namespace win16::kernel;
    if (name == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) return 0;
    std::string_view wanted = name;
    for (HINSTANCE handle : State().handles) {
        const auto& file = State().table.Get(handle)->file;
        if (SameNameIgnoringCase(file.filename().string(), wanted) ||
            SameNameIgnoringCase(file.stem().string(), wanted))
            return handle;
    }
    return 0;
}

// A name is looked up as the library's own symbol first, then in its export table without regard
// to case; MAKEINTRESOURCE(ordinal) only in the export table.
FARPROC WINAPI GetProcAddress(HINSTANCE library, LPCSTR name) {
    using namespace win16::kernel;
    auto* loaded = State().table.Get(library);
    if (loaded == nullptr || name == nullptr) return nullptr;
    if (reinterpret_cast<uintptr_t>(name) >= 0x10000) {
        if (void* symbol = OwnSymbol(loaded->object, name))
            return reinterpret_cast<FARPROC>(symbol);
    }
    return FromExportTable(loaded->object, name);
}
