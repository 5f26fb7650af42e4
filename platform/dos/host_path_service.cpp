// The DOS namespace as the libraries the program loads see it (win16/dllservice.h).
#include "dos/dos_namespace.h"

#include <win16/dllservice.h>

namespace win16::service {

std::string HostPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    auto host = dos::DosToHost(path, dos::Lookup::Existing);
    return host ? host->string() : std::string();
}

} // namespace win16::service
