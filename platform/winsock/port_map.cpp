// POSTLET_WINSOCK_PORTS, a test-only mapping of the ports the program connects to, e.g.
// "110=11110,143=11143": a connect to port 110 goes to local port 11110 instead. Tests cannot
// always bind the well-known ports, and the program's ports are fixed. Entries that are not two
// port numbers joined by "=" are ignored; without the variable every port is its own.
#include "port_map.h"

#include <charconv>
#include <cstdlib>

namespace win16::winsock {
namespace {

bool ParsePort(std::string_view text, uint16_t& port) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFFFF)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

uint16_t MapPort(uint16_t port, std::string_view mapping) {
    while (!mapping.empty()) {
        size_t comma = mapping.find(',');
        std::string_view entry = mapping.substr(0, comma);
        mapping = comma == std::string_view::npos ? std::string_view() : mapping.substr(comma + 1);
        size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        uint16_t from = 0;
        uint16_t to = 0;
        if (ParsePort(entry.substr(0, equals), from) && ParsePort(entry.substr(equals + 1), to) &&
            from == port)
            return to;
    }
    return port;
}

uint16_t MappedPort(uint16_t port) {
    const char* mapping = std::getenv("POSTLET_WINSOCK_PORTS");
    return mapping == nullptr ? port : MapPort(port, mapping);
}

} // namespace win16::winsock
