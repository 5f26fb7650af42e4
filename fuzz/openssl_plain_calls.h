// OpenSSL's own string compares and memory clears, sent straight to the C library rather than
// through the sanitizer's and the fuzzer's hooks on them. OpenSSL is not instrumented: it makes
// thousands of such calls a handshake on its own text and its own memory (algorithm, property
// and parameter names looked up; every key and buffer wiped as it is freed), which ASan does not
// track and no input byte reaches. The hooks checked nothing there, and the fuzzer's compare hook
// filled its table of recent compares with OpenSSL's names; together they were a tenth of a TLS
// run. OpenSSL's copies to and from the program's buffers (memcpy, memmove) keep their checks, and
// the program's and the layer's own calls are untouched: only the import slots of libssl and
// libcrypto are rebound.
#pragma once

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace openssl_plain_calls {

struct Rebinding {
    const char* name;
    void* target = nullptr; // the C library's function
};
inline Rebinding Rebindings[] = {{"strcmp"}, {"memset"}};

inline void* TargetOf(const char* name) {
    for (const Rebinding& rebinding : Rebindings)
        if (std::strcmp(rebinding.name, name) == 0) return rebinding.target;
    return nullptr;
}

// Points one import slot at `target`; the slots are read-only once the loader has filled them.
inline void Rebind(void** slot, void* target) {
    uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(slot) & ~(page - 1));
    if (mprotect(start, page, PROT_READ | PROT_WRITE) != 0) std::abort();
    *slot = target;
    mprotect(start, page, PROT_READ);
}

// The import slots of one loaded object (its function relocations and its data relocations,
// which a call through a function's address uses) that name a rebound function.
#if defined(__x86_64__)
inline int RebindObject(dl_phdr_info* info, size_t, void*) {
    const char* path = info->dlpi_name;
    if (path == nullptr || (std::strstr(path, "/libcrypto.so") == nullptr &&
                            std::strstr(path, "/libssl.so") == nullptr))
        return 0;
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic =
                reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
    if (dynamic == nullptr) return 0;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela) * tables[2] = {};
    size_t sizes[2] = {};
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(entry->d_un.d_ptr); break;
        case DT_STRTAB: names = reinterpret_cast<const char*>(entry->d_un.d_ptr); break;
        case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela)*>(entry->d_un.d_ptr); break;
        case DT_PLTRELSZ: sizes[0] = entry->d_un.d_val; break;
        case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela)*>(entry->d_un.d_ptr); break;
        case DT_RELASZ: sizes[1] = entry->d_un.d_val; break;
        default: break;
        }
    }
    if (symbols == nullptr || names == nullptr) return 0;
    for (int table = 0; table < 2; ++table) {
        size_t count = tables[table] != nullptr ? sizes[table] / sizeof(ElfW(Rela)) : 0;
        for (size_t i = 0; i < count; ++i) {
            const ElfW(Rela)& relocation = tables[table][i];
            auto type = ELF64_R_TYPE(relocation.r_info);
            if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) continue;
            void* target = TargetOf(names + symbols[ELF64_R_SYM(relocation.r_info)].st_name);
            if (target != nullptr)
                Rebind(reinterpret_cast<void**>(info->dlpi_addr + relocation.r_offset), target);
        }
    }
    return 0;
}
#endif

// Once at start, after OpenSSL is loaded (it is linked in) and before its first call. Elsewhere
// than on x86-64 the calls stay hooked.
inline void Install() {
#if defined(__x86_64__)
    void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) std::abort();
    for (Rebinding& rebinding : Rebindings) {
        rebinding.target = dlsym(library, rebinding.name);
        if (rebinding.target == nullptr) std::abort();
    }
    dl_iterate_phdr(RebindObject, nullptr);
#endif
}

} // namespace openssl_plain_calls
