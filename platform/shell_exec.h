// Programs, plug-ins, help and typed resources: starting another program,
// loading shared libraries by path, the help window and raw resources.
//
// Module handles below 32 are error codes (kError* below); the callers test
// "< 32" and nothing more.
//
// Help files are the system's own format: an HTML page (UTF-8) whose topics
// are anchors named by their number,
//
//   <h1>Contents</h1> ...              shown by HELP_INDEX (the page's top)
//   <a name="200"></a><h2>...</h2> ... shown by HELP_CONTEXT with data 200
//
// so any browser can read the file too.
#pragma once

#include "gdi.h"
#include "kernel.h"
#include "user.h"

// ---- Error codes below 32 (WinExec, LoadLibrary) --------------------------------
constexpr UINT kErrorOutOfMemory = 0;
constexpr UINT kErrorFileNotFound = 2;
constexpr UINT kErrorPathNotFound = 3;
constexpr UINT kErrorAccessDenied = 5;
constexpr UINT kErrorBadFormat = 11;  // not a program / not a loadable library
constexpr UINT kModuleErrorLimit = 32;

// WinExec: starts the program named by the first word of cmdLine (CP932)
// with the other words as its arguments. Words are separated by blanks and
// tabs; double quotes hold blanks. The program path is resolved without
// regard to case; a name without "/" is looked for beside the running
// program. No shell is involved. The new program starts with its normal
// show state (show is not passed on). Returns at once: >= 32 on success,
// an error code below 32 otherwise.
UINT WinExec(const char* cmdLine, UINT show);

// LoadLibrary: loads the shared library at path (CP932, resolved without
// regard to case). A library already loaded gets the same handle and one
// more reference. >= 32 on success, else an error code.
HINSTANCE LoadLibrary(const char* path);
// The function exported by name, or null (FARPROC: see user.h).
FARPROC GetProcAddress(HINSTANCE module, const char* name);
// Drops one reference; the library is unloaded with the last. Handles
// below 32 are ignored.
void FreeLibrary(HINSTANCE module);

// GetVersion: 3.10, the major version in the low byte of the low word.
DWORD GetVersion();

// ---- Help ---------------------------------------------------------------------------
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;

// WinHelp: HELP_INDEX shows the help file's contents, HELP_CONTEXT the topic
// numbered data, HELP_QUIT closes the help window. FALSE when the command is
// unknown or the file cannot be read.
BOOL WinHelp(HWND hwnd, const char* helpFile, UINT command, DWORD data);

// ---- Resources by type ----------------------------------------------------------------
typedef HANDLE HRSRC;

// FindResource: the program's resource of the custom type by name (both
// compared without regard to case), or 0.
HRSRC FindResource(HINSTANCE instance, const char* name, const char* type);
// LoadResource: a writable copy of the resource's bytes behind a handle;
// changes persist until FreeResource.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
// LockResource: the bytes' address (writable), null for a bad handle.
void* LockResource(HGLOBAL loaded);
BOOL UnlockResource(HGLOBAL loaded);
// FreeResource: FALSE on success, TRUE when loaded is not a resource.
BOOL FreeResource(HGLOBAL loaded);
// SizeofResource: the resource's size in bytes.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// LoadBitmap: a GDI bitmap from the resource of type "BITMAP" holding a whole
// BMP file (BI_RGB, 1, 4, 8 or 24 bits): 8-bit pictures keep their indexes
// and colour table, the others become 32-bit bitmaps. 0 when the resource is
// missing or not a sound BMP file.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
