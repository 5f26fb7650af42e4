// Software interrupts of the C run-time: interrupt 0x21 goes to the services resident in this
// system (the NetWare shell), interrupt 0x31 to the DPMI host, whose simulated real-mode
// interrupt hands a real-mode call structure's registers to the same services with real-mode
// addresses.
#include <dos.h>
#include <windows.h>

#include "kernel/real_memory.h"
#include "netware/shell.h"

#include <cstring>

namespace {

using win16::netware::Registers;

Registers FromRegs(const REGS& in, const SREGS& segments) {
    Registers r;
    r.ax = in.x.ax;
    r.bx = in.x.bx;
    r.cx = in.x.cx;
    r.dx = in.x.dx;
    r.si = in.x.si;
    r.di = in.x.di;
    r.ds = segments.ds;
    r.es = segments.es;
    return r;
}

void ToRegs(const Registers& r, REGS* out, SREGS* segments) {
    out->x.ax = r.ax;
    out->x.bx = r.bx;
    out->x.cx = r.cx;
    out->x.dx = r.dx;
    out->x.si = r.si;
    out->x.di = r.di;
    out->x.cflag = r.carry ? 1 : 0;
    segments->ds = r.ds;
    segments->es = r.es;
}

// Protected mode: a selector or a host buffer's lent pointer value.
uint8_t* ProtectedAddress(uint16_t segment, uint16_t offset, size_t length) {
    if (segment == win16::kernel::kLentPointerSegment)
        return static_cast<uint8_t*>(ResolveFarPointer(MAKELONG(offset, segment)));
    return win16::kernel::SelectorBytes(segment, offset, length);
}

uint8_t* RealAddress(uint16_t segment, uint16_t offset, size_t length) {
    return win16::kernel::ConventionalBytes(uint32_t{segment} * 16 + offset, length);
}

// The DPMI real-mode call structure's fields that a simulated interrupt reads and writes.
namespace rmcs {
constexpr size_t kEdi = 0x00, kEsi = 0x04, kEbx = 0x10, kEdx = 0x14, kEcx = 0x18, kEax = 0x1C,
                 kFlags = 0x20, kEs = 0x22, kDs = 0x24;
constexpr size_t kBytes = 0x32;
} // namespace rmcs

uint16_t Word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
void PutWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// DPMI 0x0300: BL the interrupt, BH flags (0), CX the stack words to copy (none supported),
// ES:DI the call structure. Carry set and AX 0x8021 (invalid value) when it cannot be done.
void SimulateRealModeInterrupt(Registers& r) {
    uint8_t* call = ProtectedAddress(r.es, r.di, rmcs::kBytes);
    if (call == nullptr || (r.bx & 0xFF) != 0x21 || r.cx != 0) {
        r.ax = 0x8021;
        r.carry = true;
        return;
    }
    Registers real;
    real.ax = Word(call + rmcs::kEax);
    real.bx = Word(call + rmcs::kEbx);
    real.cx = Word(call + rmcs::kEcx);
    real.dx = Word(call + rmcs::kEdx);
    real.si = Word(call + rmcs::kEsi);
    real.di = Word(call + rmcs::kEdi);
    real.ds = Word(call + rmcs::kDs);
    real.es = Word(call + rmcs::kEs);
    bool handled = win16::netware::ShellCall(real, true, RealAddress);
    PutWord(call + rmcs::kEax, real.ax);
    PutWord(call + rmcs::kEbx, real.bx);
    PutWord(call + rmcs::kEcx, real.cx);
    PutWord(call + rmcs::kEdx, real.dx);
    PutWord(call + rmcs::kEsi, real.si);
    PutWord(call + rmcs::kEdi, real.di);
    PutWord(call + rmcs::kDs, real.ds);
    PutWord(call + rmcs::kEs, real.es);
    uint16_t flags = Word(call + rmcs::kFlags);
    PutWord(call + rmcs::kFlags, static_cast<uint16_t>(handled ? flags & ~1u : flags | 1u));
    r.carry = false;
}

} // namespace

int intdosx(union REGS* in, union REGS* out, struct SREGS* segments) {
    Registers r = FromRegs(*in, *segments);
    if (!win16::netware::ShellCall(r, false, ProtectedAddress)) r.carry = true;
    ToRegs(r, out, segments);
    return out->x.ax;
}

int int86x(int interrupt, union REGS* in, union REGS* out, struct SREGS* segments) {
    if (interrupt == 0x21) return intdosx(in, out, segments);
    Registers r = FromRegs(*in, *segments);
    if (interrupt == 0x31 && r.ax == 0x0300)
        SimulateRealModeInterrupt(r);
    else
        r.carry = true;
    ToRegs(r, out, segments);
    return out->x.ax;
}

void segread(struct SREGS* segments) {
    segments->cs = 0;
    segments->ds = win16::kernel::kLentPointerSegment;
    segments->ss = win16::kernel::kLentPointerSegment;
    segments->es = win16::kernel::kLentPointerSegment;
}
