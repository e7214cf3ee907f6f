// Whole-buffer primitives shared by the codecs and the clipboard conversion:
// fills, copies, file transfers and work buffers. Memory is flat, so a
// "large" or "tiled" pointer is a plain pointer.
#pragma once

#include "gdi.h"

void FillBytes(void* dest, BYTE value, DWORD count);
void CopyBytes(void* dest, const void* src, DWORD count);
void CopyToTiled(void* dest, const void* src, DWORD count);

// Reads count bytes at fileOffset into dest. Returns the number of bytes
// actually read (less than count at the end of the file, or on an error);
// bytes not read keep their previous contents.
LONG ReadFileRange(HFILE file, void* dest, LONG fileOffset, LONG count);
// Writes count bytes at the file's current position; FALSE when any write
// fell short.
BOOL WriteFileRange(HFILE file, const void* src, DWORD count);

// A WinG bitmap used as linear memory: 128 pixels wide, top-down, enough rows
// for size bytes. Returns the bitmap (0 on failure) and its memory in *bits.
HBITMAP CreateWorkBuffer(HDC hdc, DWORD size, BYTE** bits);

// The file's length in bytes (its position is kept), or -1 on error; a file
// of 2 GiB or more, longer than a LONG counts, has no length.
LONG FileLength(HFILE file);
