// Whole-buffer primitives shared by the file fronts of the codecs and the
// clipboard conversion: copies and file transfers. Memory is flat, so a
// "tiled" pointer is a plain pointer.
#pragma once

#include <cstddef>
#include <vector>

#include "gdi.h"
#include "image_error.h"

void CopyToTiled(void* dest, const void* src, DWORD count);

// Reads count bytes at fileOffset into dest. Returns the number of bytes
// actually read (less than count at the end of the file, or on an error);
// bytes not read keep their previous contents.
LONG ReadFileRange(HFILE file, void* dest, LONG fileOffset, LONG count);
// Writes count bytes at the file's current position; FALSE when any write
// fell short.
BOOL WriteFileRange(HFILE file, const void* src, DWORD count);

// The file's length in bytes (its position is kept), or -1 on error; a file
// of 2 GiB or more, longer than a LONG counts, has no length.
LONG FileLength(HFILE file);

// Reads the file at path, at most limit bytes of it, into bytes (extra more
// bytes of 0 behind them). 0 when it cannot be opened (kCannotOpen) or read
// (kTruncated).
int ReadFileBytes(const char* path, size_t limit, std::vector<BYTE>* bytes, ImageError* error,
                  size_t extra = 0);
// Creates path with the given bytes; 0 (kCannotOpen, kWriteFailed, or the
// cause: WriteError) when it cannot, an earlier file of that name then left
// as it was.
int WriteFileBytes(const char* path, const std::vector<BYTE>& bytes, ImageError* error);
