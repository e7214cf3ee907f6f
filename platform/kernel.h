// Kernel area of the platform layer: basic types, handles, global memory,
// files, strings and formatting, directory search, profile (INI) files and
// module names. No Qt here; everything works headless.
//
// Text is CP932 (Shift-JIS) bytes throughout; conversion to the host's UTF-8
// happens only at the host boundary (file names, see host.h).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>

// ---- Basic types (the 16-bit platform's widths) ----------------------------
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int BOOL;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Handles are small integers from per-kind tables and fit in 16 bits.
typedef uint16_t HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef int HFILE;

constexpr HFILE HFILE_ERROR = -1;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

// Path and name buffers hold a full host path (the original's 80 bytes do
// not). Every routine that composes a path refuses one that does not fit.
constexpr int MAX_PATH_BYTES = 1024;

// ---- Global memory ---------------------------------------------------------
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Largest block GlobalAlloc / GlobalReAlloc hand out; larger requests fail.
constexpr DWORD kMaxGlobalBlockBytes = 256u << 20;

// GlobalAlloc: a new block of size bytes (zeroed with GMEM_ZEROINIT), or 0.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
// GlobalReAlloc: resizes; contents up to the old size are kept and, with
// GMEM_ZEROINIT, the growth is zeroed. The handle stays the same; 0 on
// failure, and the old block then stays allocated.
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags);
// GlobalLock: the block's address (memory is flat), or null. Locks nest.
void* GlobalLock(HGLOBAL h);
// GlobalUnlock: ends one lock; TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL h);
// GlobalFree: 0 on success, h when h is not a block.
HGLOBAL GlobalFree(HGLOBAL h);
// GlobalSize: the block's size in bytes, 0 for an invalid handle.
DWORD GlobalSize(HGLOBAL h);

// ---- Files ------------------------------------------------------------------
constexpr int OF_READ = 0x0000;
constexpr int OF_WRITE = 0x0001;
constexpr int OF_READWRITE = 0x0002;

// Paths are CP932 host paths ("/" separates). When the exact path does not
// exist it is resolved case-insensitively, component by component.
//
// _lcreat writes into a temporary file beside the target; _lclose renames it
// over the target only when every write succeeded, and otherwise removes it
// and returns HFILE_ERROR. A failed save therefore never damages the file it
// was meant to replace. When _lcreat, a write or _lclose of a created file
// fails, errno says why (ENOSPC, EROFS, EACCES, ...), as the host's calls
// do; _lclose says why the first write that fell short did.
HFILE _lopen(const char* path, int mode);
HFILE _lcreat(const char* path, int attributes);
UINT _lread(HFILE file, void* buffer, UINT count);     // (UINT)HFILE_ERROR on error
LONG _hread(HFILE file, void* buffer, LONG count);     // HFILE_ERROR on error
UINT _lwrite(HFILE file, const void* buffer, UINT count);
LONG _hwrite(HFILE file, const void* buffer, LONG count);
LONG _llseek(HFILE file, LONG offset, int origin);      // origin 0, 1, 2
HFILE _lclose(HFILE file);                              // 0, or HFILE_ERROR
// GetFileAttributes (a later platform's call): what path names, a folder or
// a file (inside an archive too); INVALID_FILE_ATTRIBUTES when it names
// nothing.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
DWORD GetFileAttributes(const char* path);

// ---- Strings ----------------------------------------------------------------
int lstrlen(const char* s);
char* lstrcpy(char* dest, const char* src);
char* lstrcat(char* dest, const char* src);
// lstrcpyn: at most size - 1 bytes and a 0 (nothing for size < 1); a
// double-byte character that would be cut is left out whole.
char* lstrcpyn(char* dest, const char* src, int size);
// CP932 bytes compared in order, unsigned; lstrcmpi lower-cases ASCII letters
// (not the bytes of double-byte characters) first.
int lstrcmp(const char* a, const char* b);
int lstrcmpi(const char* a, const char* b);

// Shift-JIS lead byte: 0x81-0x9F and 0xE0-0xFC.
BOOL IsDBCSLeadByte(BYTE c);
// The next character of a CP932 string (never past its terminating 0).
char* AnsiNext(const char* s);
// In-place case conversion of ASCII letters; double-byte characters,
// including trail bytes in 'A'-'Z' or 'a'-'z', are left alone.
char* AnsiLower(char* s);
char* AnsiUpper(char* s);

// The platform's formatter: %s %c %d %i %u %x %X with flags '-' and '0',
// a width, and the 'l' prefix for 32-bit arguments. Without 'l' the number
// is the 16-bit value of the argument. Output is cut at 1024 bytes
// (terminator included); the result is the number of bytes stored.
constexpr int kFormatBufferBytes = 1024;
int wsprintf(char* out, const char* format, ...);
int wvsprintf(char* out, const char* format, va_list args);

// ---- Directory search ---------------------------------------------------------
struct FindState;
struct ffblk {
  ffblk();
  ~ffblk();
  ffblk(const ffblk&) = delete;
  ffblk& operator=(const ffblk&) = delete;

  BYTE ff_attrib = 0;
  LONG ff_fsize = 0;
  char ff_name[MAX_PATH_BYTES] = {};  // the name alone, CP932
  std::unique_ptr<FindState> state;   // the rest of the search
};

// findfirst(pattern, block, attribute): pattern is a CP932 path whose last
// component may hold * and ? (matched without regard to case). Attribute 0
// finds normal files only: no directories, no hidden (dot) files. Names that
// CP932 cannot represent are skipped. 0 when a file was found, else -1.
int findfirst(const char* pattern, ffblk* block, int attribute);
int findnext(ffblk* block);

// ---- Archives -----------------------------------------------------------------
// An LZH (.lzh, .lha) or ZIP (.zip) archive, known by its extension and its
// signature, reads as a read-only folder: "pics.lzh/sub/a.mag" names a
// member, findfirst("pics.lzh/sub/*.mag") lists members, _lopen reads a
// member wholly into memory and the read, seek and close calls serve it.
// Nothing is ever written into an archive: _lcreat and _lopen for writing
// fail there. Members larger than 64 MB and archives of more than 5,000
// members are refused; an archive inside an archive is a member file.

// findmembers: like findfirst, over every member of the archive at path (at
// any depth), ff_name holding the member's path inside it ("sub/a.mag"), in
// byte order. -1 when path is no archive or has no members; findnext goes on.
int findmembers(const char* path, ffblk* block);
// ArchiveOfPath: when path is an archive or lies inside one, the archive's
// own path (as path spells it) into out (MAX_PATH_BYTES, or null) and its
// length; else 0.
int ArchiveOfPath(const char* path, char* out);
// ArchiveMemberCount: how many member files the archive at path holds,
// those whose paths are too long for findmembers to list included; -1 when
// path is no archive or cannot be listed.
int ArchiveMemberCount(const char* path);
// ArchiveProblem: why the archive or the member path names cannot be read,
// a short English reason into out (size bytes): 1 when there is a problem,
// 0 when it reads or path lies in no archive.
int ArchiveProblem(const char* path, char* out, int size);

// ---- Profile (INI) files ---------------------------------------------------------
// A profile named without a directory, or beside the running program, is the
// user's own settings file: $XDG_CONFIG_HOME/kova/NAME (~/.config/kova/NAME),
// or the file KOVA_INI names when that variable is set. Any other path is
// used as it stands. Sections and keys are compared without regard to case.
// Numbers come back as the signed 16-bit values they were written as.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* file);
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* out, int size, const char* file);
// Re-reads the file under an advisory lock, changes one key (a null value
// deletes the key, a null key the section) and replaces the file atomically.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// ---- Modules ---------------------------------------------------------------
// The running program's own path (CP932); the instance handle is ignored:
// every module of a process lies beside its program here.
int GetModuleFileName(HINSTANCE instance, char* out, int size);
