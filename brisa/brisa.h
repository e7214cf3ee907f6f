// BRISA, the utility library both programs share: path and command-line
// helpers, global-memory helpers, BMP file loading and small arithmetic.
#pragma once

#include "gdi.h"

// ---- Paths and command lines -------------------------------------------------
// MYMAKEPATH: splits path into drive ("X:", only where a path has one),
// directory (with its trailing separator), name and extension (from the last
// dot of the final component, dot included). Each non-null component replaces
// the one from path ("" removes it). The merged path is lower-cased
// (AnsiLower) into out (MAX_PATH_BYTES) and out is returned. "/" and "\"
// separate, but not a CP932 trail byte. A result that does not fit leaves
// out empty.
char* MYMAKEPATH(char* out, const char* path, const char* drive, const char* dir,
                 const char* name, const char* ext);
// MYMAKEPRIVATEPATH: MYMAKEPATH over the running program's own path.
char* MYMAKEPRIVATEPATH(HINSTANCE instance, char* out, const char* drive, const char* dir,
                        const char* name, const char* ext);
// MYREGULATEPATH: copies src (if given) into path, drops one trailing
// separator when path has at least 4 characters, lower-cases it.
char* MYREGULATEPATH(char* path, const char* src);
// MYGETARG: the n-th word (from 1) of cmdLine into out (MAX_PATH_BYTES).
// Words are separated by blanks; a word in double quotes may hold blanks and
// loses its quotes. Returns the first byte of out (0 when there is none).
int MYGETARG(char* out, const char* cmdLine, int n);

// ---- Global memory --------------------------------------------------------------
// A block as a pair: its handle and its locked address.
int MYGLOBALALLOCLOCK(HGLOBAL& h, void*& p, DWORD size);
int MYGLOBALUNLOCKREALLOCLOCK(HGLOBAL& h, void*& p, DWORD size);
void MYGLOBALUNLOCKFREE(HGLOBAL& h);
void MYHUGEMEMCPY(void* dst, const void* src, DWORD count);

// ---- Files and arithmetic ------------------------------------------------------------
// MYOPENDIBFILE: the contents of a BMP file after its 14-byte file header
// (the packed DIB), in an unlocked moveable block of bfSize - 14 bytes; a
// file shorter than that leaves the tail zero. 0 when the file cannot be read,
// is not a BMP file, or claims an impossible size.
HGLOBAL MYOPENDIBFILE(const char* path);
// MYPOW: base to the power exponent in 16-bit signed arithmetic; 1 for an
// exponent of 0 or less.
int MYPOW(int base, int exponent);
// MYREGULATERECT: orders left/right and top/bottom.
void MYREGULATERECT(RECT* rect);

