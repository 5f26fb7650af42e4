// The NetWare shell calls. In enhanced mode the system passes interrupt 0x21 with its pointers on
// to the shell; in standard mode the shell is a real-mode program, so each call goes through the
// DPMI host with its buffers in conventional memory.
#include "novlink.h"

#include <dos.h>
#include <string.h>

namespace {

// DPMI's real-mode call structure, 50 bytes.
#pragma pack(push, 1)
struct REALMODECALL {
    DWORD edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    WORD flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(REALMODECALL) == 50);

// Issues one shell call with the registers in `regs` and the segments in `sregs`, and leaves the
// answer there.
void ShellCall(union REGS* regs, struct SREGS* sregs) {
    if (enhancedMode) {
        intdosx(regs, regs, sregs);
        return;
    }
    REALMODECALL call;
    memset(&call, 0, sizeof call);
    call.eax = regs->x.ax;
    call.ebx = regs->x.bx;
    call.ecx = regs->x.cx;
    call.edx = regs->x.dx;
    call.esi = regs->x.si;
    call.edi = regs->x.di;
    call.ds = sregs->ds;
    call.es = sregs->es;
    union REGS dpmi;
    struct SREGS dpmiSegments;
    memset(&dpmi, 0, sizeof dpmi);
    segread(&dpmiSegments);
    dpmi.x.ax = 0x0300;
    dpmi.x.bx = 0x0021; // BL the interrupt, BH 0
    dpmi.x.cx = 0;      // no stack words
    dpmiSegments.es = (WORD)FP_SEG(&call);
    dpmi.x.di = (WORD)FP_OFF(&call);
    int86x(0x31, &dpmi, &dpmi, &dpmiSegments);
    regs->x.ax = (WORD)call.eax;
    regs->x.bx = (WORD)call.ebx;
    regs->x.cx = (WORD)call.ecx;
    regs->x.dx = (WORD)call.edx;
    regs->x.si = (WORD)call.esi;
    regs->x.di = (WORD)call.edi;
    sregs->ds = call.ds;
    sregs->es = call.es;
}

void Prepare(union REGS* regs, struct SREGS* sregs, WORD ax) {
    memset(regs, 0, sizeof *regs);
    segread(sregs);
    regs->x.ax = ax;
}

// The connection information request: its length word, the subfunction and the connection number.
void FillRequest(LPBYTE request, BYTE connection) {
    request[0] = 5;
    request[1] = 0;
    request[2] = 0x16;
    request[3] = connection;
    request[4] = 0;
}

void ClearReply(LPBYTE reply) {
    memset(reply, 0, 64);
    reply[0] = 64;
}

DWORD ObjectIDOf(const BYTE FAR* reply) {
    return (DWORD)reply[2] << 24 | (DWORD)reply[3] << 16 | (DWORD)reply[4] << 8 | reply[5];
}

} // namespace

void GetServerTableAddress(UINT* segment, UINT* offset) {
    union REGS regs;
    struct SREGS sregs;
    Prepare(&regs, &sregs, 0xEF04);
    ShellCall(&regs, &sregs);
    *segment = sregs.es;
    *offset = regs.x.si;
}

BYTE GetPreferredConnectionID(void) {
    union REGS regs;
    struct SREGS sregs;
    Prepare(&regs, &sregs, 0xF001);
    ShellCall(&regs, &sregs);
    return regs.h.al;
}

void SetPreferredConnectionID(BYTE id) {
    union REGS regs;
    struct SREGS sregs;
    Prepare(&regs, &sregs, 0xF000);
    regs.h.dl = id;
    ShellCall(&regs, &sregs);
}

BYTE GetConnectionNumber(void) {
    union REGS regs;
    struct SREGS sregs;
    Prepare(&regs, &sregs, 0xDC00);
    ShellCall(&regs, &sregs);
    return regs.h.al;
}

DWORD GetConnectionObjectID(BYTE connection) {
    union REGS regs;
    struct SREGS sregs;
    Prepare(&regs, &sregs, 0xE300);
    if (enhancedMode) {
        BYTE request[5];
        BYTE reply[64];
        FillRequest(request, connection);
        ClearReply(reply);
        sregs.ds = (WORD)FP_SEG(request);
        regs.x.si = (WORD)FP_OFF(request);
        sregs.es = (WORD)FP_SEG(reply);
        regs.x.di = (WORD)FP_OFF(reply);
        ShellCall(&regs, &sregs);
        return ObjectIDOf(reply);
    }
    DWORD request = GlobalDosAlloc(5);
    DWORD reply = request != 0 ? GlobalDosAlloc(64) : 0;
    if (request == 0 || reply == 0) {
        NWMessage("Error:  Real memory allocation failure");
        if (request != 0) GlobalDosFree(LOWORD(request));
        return 0;
    }
    LPBYTE requestBytes = (LPBYTE)MK_FP(LOWORD(request), 0);
    LPBYTE replyBytes = (LPBYTE)MK_FP(LOWORD(reply), 0);
    FillRequest(requestBytes, connection);
    ClearReply(replyBytes);
    sregs.ds = HIWORD(request);
    regs.x.si = 0;
    sregs.es = HIWORD(reply);
    regs.x.di = 0;
    ShellCall(&regs, &sregs);
    DWORD object = ObjectIDOf(replyBytes);
    GlobalDosFree(LOWORD(reply));
    GlobalDosFree(LOWORD(request));
    return object;
}
