// The header block: the growable buffer into which a network client collects the header of one
// message. It starts as the fixed initial block of the start-up and grows into larger global
// blocks (twice the size, or more when one read needs it) up to what a 16-bit offset addresses;
// a larger block is given back when the message is done.
#pragma once

#include <windows.h>

#define HEADER_BLOCK_LIMIT 65536UL // 64 KB: the largest block one 16-bit offset addresses

struct HEADERBLOCK {
    HGLOBAL handle; // the replacement block in use; 0 while the initial block is in use
    LPSTR start;    // the first collected byte
    DWORD length;   // collected bytes: the write position is start + length
    DWORD capacity; // bytes the block in use holds
};

extern HEADERBLOCK HeaderBlock;

// Makes the initial block the one in use, empty.
void ResetHeaderBlock();
// Appends `count` bytes, growing the block first when they do not fit; when growing fails, or the
// block has reached its limit, what fits is kept and the rest is dropped.
void AppendHeaderBytes(LPCSTR bytes, DWORD count);
// Frees a replacement block and returns to the initial one.
void ReleaseHeaderBlock();
