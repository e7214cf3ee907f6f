// Dropped files and dragging a file out.
//
// A window with WS_EX_ACCEPTFILES accepts files dropped from any program:
// the drop goes to the window under the point, or to the nearest parent with
// the style, as WM_DROPFILES with wParam = HDROP, a global block the receiver
// owns and releases with DragFinish:
//
//   +0  WORD   offset of the file list (8)
//   +2  int16  drop point x  \ in the target's client coordinates
//   +4  int16  drop point y  /
//   +6  WORD   1: the point lies outside the client area
//   +8  path\0 path\0 ... \0   CP932 full paths, one more NUL ends the list
//
// The readers accept any block in this layout, also one a program built
// itself, and never read past its end.
#pragma once

#include "user.h"

typedef HANDLE HDROP;

struct DROPFILES {
  WORD pFiles;  // offset of the file list from the start of the block
  POINT pt;
  WORD fNC;
};
static_assert(sizeof(DROPFILES) == 8);

// Index that asks DragQueryFile for the number of files.
constexpr UINT kDragQueryCount = 0xFFFF;

// (h, 0xFFFF, ..): the number of files; (h, i, NULL, ..): the length of
// name i without its NUL; (h, i, buffer, size): copies at most size - 1
// bytes and a NUL, returns the bytes copied. 0 for a bad block or index.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point; TRUE when it lies inside the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Releases the block.
void DragFinish(HDROP drop);

// Drags the file at path (CP932) out of source with the desktop's drag
// protocol, so any program that accepts files can take it; refused and
// accepted are the cursors shown where it cannot and can be dropped.
// A member of an archive is first extracted into the user's cache folder
// ($XDG_CACHE_HOME/kova/drag/ARCHIVE/...), and that real file is handed over.
// Returns when the drag ends: TRUE when a target took the file.
BOOL DragFileOut(HWND source, const char* path, HCURSOR refused, HCURSOR accepted);
// Removes the copies in that cache folder that are older than a day: this
// user's regular files, found without following a symbolic link, and the
// folders they leave empty. The filer, which fills it, calls it at start.
void RemoveOldDragCopies();
