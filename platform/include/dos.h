// DOS file services as a Windows 3.1 program reaches them through its C run-time library.
//
// Paths are DOS paths: a drive letter and colon, backslashes between names, looked up without
// regard to letter case. Drives map to host folders (POSTLET_DRIVES, Z: is / unless overridden).
// A host name that is no valid 8.3 name is also reachable through a short alias (NAME~XXX.EXT);
// find-first/find-next report short names, upper-cased, as DOS does.
#pragma once

#include <cstddef>
#include <cstdint>

// File attributes.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// DOS error codes returned by the calls below.
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_NO_MORE_FILES 18

// The disk transfer area of a directory search. `reserved` carries the search's own state.
struct find_t {
    char reserved[21];
    char attrib;
    uint16_t wr_time; // DOS time: hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date; // DOS date: (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    char name[13];
};

// Directory search. Normal files always match; hidden, system and directory entries only when
// their bits are in `attrib`. Host names beginning with "." count as hidden. Returns 0 or a DOS
// error code (DOSERR_FILE_NOT_FOUND when nothing matches, DOSERR_NO_MORE_FILES at the end).
unsigned _dos_findfirst(const char* path, unsigned attrib, struct find_t* found);
unsigned _dos_findnext(struct find_t* found);

// The current drive (1 = A:) and the current directory of a drive (0 = the current drive), as
// "C:\DIR\SUB" or "C:\" for a root. Returns buffer, or null when the drive is not mapped or the
// buffer is too small.
void _dos_getdrive(unsigned* drive);
unsigned _dos_setdrive(unsigned drive, unsigned* drives);
char* _getdcwd(int drive, char* buffer, int size);
int _chdir(const char* path);

// File status: the attributes of a file or directory; 0 or a DOS error code.
unsigned _dos_getfileattr(const char* path, unsigned* attrib);
// Size and stamp of a file or directory; 0 or a DOS error code.
unsigned _dos_getfileinfo(const char* path, uint32_t* size, uint16_t* date, uint16_t* time);

// Deleting and renaming files; 0 or a DOS error code.
unsigned _dos_unlink(const char* path);

// Sharing modes of _fsopen.
#define SH_COMPAT 0x00
#define SH_DENYRW 0x10
#define SH_DENYWR 0x20
#define SH_DENYRD 0x30
#define SH_DENYNO 0x40

// A DOS stream. In text mode ("rt", "wt") CR LF reads as LF and LF writes as CR LF; _ftell always
// answers the position in the file's bytes.
struct DOSFILE;
DOSFILE* _fsopen(const char* path, const char* mode, int share);
char* _fgets(char* buffer, int size, DOSFILE* file);
// Reads up to `count` items of `size` bytes; the number of whole items read.
size_t _fread(void* buffer, size_t size, size_t count, DOSFILE* file);
int _fgetc(DOSFILE* file);
int _ungetc(int c, DOSFILE* file);
long _ftell(DOSFILE* file);
int _fputs(const char* text, DOSFILE* file);
int _fclose(DOSFILE* file);
#define DOS_EOF (-1)

// The program's environment, with host paths shown in DOS form (PATH as a ";" list).
char* _dos_getenv(const char* name);

// Software interrupts as the C run-time issues them. Registers travel in REGS and SREGS; a far
// pointer given in a segment register and an offset is a selector:offset pair in protected mode
// (MK_FP, FP_SEG and FP_OFF make and take them: a host buffer's pair is the value the layer lends
// it, as MakeFarPointer does) and a segment:offset address in conventional memory in a real-mode
// call structure. Interrupt 0x21 answers the NetWare workstation shell's services (file server
// name table 0xEF04, preferred connection ID 0xF000/0xF001, connection number 0xDC, connection
// information 0xE3); interrupt 0x31 answers DPMI's simulate-real-mode-interrupt call (AX 0x0300)
// for interrupt 0x21, with the 50-byte real-mode call structure at ES:DI. Other calls set the
// carry flag and leave the registers as they were.
struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

int intdosx(union REGS* in, union REGS* out, struct SREGS* segments);
int int86x(int interrupt, union REGS* in, union REGS* out, struct SREGS* segments);
// The segment registers as they stand: DS and SS name the lent-pointer segment of host data.
void segread(struct SREGS* segments);

// A far pointer from a selector and an offset: null when the selector is none or the offset lies
// beyond its limit.
void* MK_FP(unsigned selector, unsigned offset);
unsigned FP_SEG(const void* pointer);
unsigned FP_OFF(const void* pointer);
