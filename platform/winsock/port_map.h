// The test harness's port mapping for connects (see port_map.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace win16::winsock {

// The port a connect to `port` (host byte order) really goes to, by the mapping text
// "FROM=TO,FROM=TO"; a port that the text does not name is its own.
uint16_t MapPort(uint16_t port, std::string_view mapping);
// The same with the mapping from the environment, read at every call.
uint16_t MappedPort(uint16_t port);

} // namespace win16::winsock
