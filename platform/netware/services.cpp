// The shell's interrupt 0x21 services, as the shell answers them to protected-mode callers and to
// real-mode ones reached through DPMI.
#include "kernel/real_memory.h"
#include "netware/shell_state.h"

namespace win16::netware {
namespace {

uint8_t High(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
uint8_t Low(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
void SetLow(uint16_t& word, uint8_t value) {
    word = static_cast<uint16_t>((word & 0xFF00) | value);
}

uint16_t TableSelector() {
    auto& state = State();
    if (state.tableSelector == 0)
        state.tableSelector = static_cast<uint16_t>(
            kernel::NewSelector(kernel::kNetWareShellSegment * 16u, kTableBytes - 1));
    return state.tableSelector;
}

// Connection information (0xE3, subfunction 0x16): the request's length word, subfunction and
// connection number; the reply's length word, then the object ID most significant byte first.
void ConnectionInformation(Registers& r, const AddressOf& addressOf) {
    uint8_t* request = addressOf(r.ds, r.si, 5);
    uint8_t* reply = addressOf(r.es, r.di, 2);
    if (request == nullptr || reply == nullptr || request[2] != 0x16) {
        SetLow(r.ax, 0xFF);
        return;
    }
    unsigned replyLength = reply[0] | reply[1] << 8;
    reply = replyLength >= 6 ? addressOf(r.es, r.di, replyLength) : nullptr;
    if (reply == nullptr) {
        SetLow(r.ax, 0xFF);
        return;
    }
    unsigned connection = request[3] | request[4] << 8;
    const Server* server = CurrentServer();
    uint32_t object = 0;
    if (server != nullptr && server->connection != 0 && server->connection == connection)
        object = server->objectId;
    for (int i = 0; i < 4; ++i) reply[2 + i] = static_cast<uint8_t>(object >> (24 - 8 * i));
    SetLow(r.ax, 0);
}

} // namespace

bool ShellCall(Registers& r, bool realMode, const AddressOf& addressOf) {
    auto& state = State();
    if (r.ax == 0xEF04) {
        r.es = realMode ? kernel::kNetWareShellSegment : TableSelector();
        r.si = 0;
        return true;
    }
    if (r.ax == 0xF001) {
        SetLow(r.ax, state.preferred);
        return true;
    }
    if (r.ax == 0xF000) {
        uint8_t id = Low(r.dx);
        state.preferred = id <= kConnections ? id : 0;
        return true;
    }
    if (High(r.ax) == 0xDC) {
        const Server* server = CurrentServer();
        SetLow(r.ax, server != nullptr ? server->connection : 0);
        return true;
    }
    if (High(r.ax) == 0xE3) {
        ConnectionInformation(r, addressOf);
        return true;
    }
    return false;
}

} // namespace win16::netware
