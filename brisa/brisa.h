// BRISA, the utility library both programs share: path and command-line
// helpers, global-memory helpers, BMP file loading and small arithmetic.
#pragma once

#include "dialogs.h"
#include "gdi.h"

// ---- Paths and command lines -------------------------------------------------
// MYMAKEPATH: splits path into drive ("X:", only where a path has one),
// directory (with its trailing separator), name and extension (from the last
// dot of the final component, dot included). Each non-null component replaces
// the one from path ("" removes it). The merged path, in the case it was
// given, goes into out (MAX_PATH_BYTES) and out is returned. "/" and "\"
// separate, but not a CP932 trail byte. A result that does not fit leaves
// out empty.
char* MYMAKEPATH(char* out, const char* path, const char* drive, const char* dir,
                 const char* name, const char* ext);
// MYMAKEPRIVATEPATH: MYMAKEPATH over the running program's own path.
char* MYMAKEPRIVATEPATH(HINSTANCE instance, char* out, const char* drive, const char* dir,
                        const char* name, const char* ext);
// MYREGULATEPATH: copies src (if given) into path, drops one trailing
// separator when path has at least 4 characters; its case stays.
char* MYREGULATEPATH(char* path, const char* src);
// MYDROPDOTPARTS: leaves out the "." parts and repeated slashes of path in
// place ("/p/./a//b.mag" is "/p/a/b.mag") and returns path. ".." parts
// stay: through a linked folder they need not lead where the text says.
char* MYDROPDOTPARTS(char* path);
// MYISFOLDER: 1 when path names a folder (on disk or inside an archive).
int MYISFOLDER(const char* path);
// MYGETARG: the n-th word (from 1) of cmdLine into out (MAX_PATH_BYTES).
// Words are separated by blanks; a word in double quotes may hold blanks and
// loses its quotes. Returns the first byte of out (0 when there is none).
int MYGETARG(char* out, const char* cmdLine, int n);

// ---- Global memory --------------------------------------------------------------
// A block as a pair: its handle and its locked address.
int MYGLOBALALLOCLOCK(HGLOBAL& h, void*& p, DWORD size);
int MYGLOBALUNLOCKREALLOCLOCK(HGLOBAL& h, void*& p, DWORD size);
void MYGLOBALUNLOCKFREE(HGLOBAL& h);
// The pair helpers for a typed pointer: allocates the block on the first
// call (first true), resizes it after; a failure leaves no block.
template <typename T>
int ResizeLockedBlock(HGLOBAL& block, T*& p, DWORD size, bool first) {
  void* locked = p;
  int ok = first ? MYGLOBALALLOCLOCK(block, locked, size)
                 : MYGLOBALUNLOCKREALLOCLOCK(block, locked, size);
  p = static_cast<T*>(locked);
  return ok;
}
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


// ---- Drawing ----------------------------------------------------------------------
// Each helper wraps one GDI operation with the pen, brush, memory DC or font
// it needs, and leaves the DC as it found it; everything it creates is
// deleted before it returns (except where said). Pens are solid, 1 pixel.
// Coordinates are 16-bit logical units of the DC; colours are COLORREFs.

// MYLINE: MoveTo(x1, y1), LineTo(x2, y2): the end point is not drawn.
void MYLINE(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
// MYBOX: Rectangle outline in color (right and bottom excluded); the inside
// is left alone.
void MYBOX(HDC dc, int left, int top, int right, int bottom, COLORREF color);
// MYBOXF: Rectangle filled with color, its border in the same colour.
void MYBOXF(HDC dc, int left, int top, int right, int bottom, COLORREF color);
// MYROUNDRECT: filled RoundRect in color with corner x corner corners.
void MYROUNDRECT(HDC dc, int left, int top, int right, int bottom, int corner, COLORREF color);
// MY3DBOX: one-pixel frame, top and left edges light, bottom and right dark.
void MY3DBOX(HDC dc, int left, int top, int right, int bottom, COLORREF light, COLORREF dark);
// MY3DBOX: two-pixel frame in system colours. scheme holds four 4-bit codes
// (0 COLOR_WINDOWFRAME, 1 COLOR_BTNSHADOW, 2 COLOR_BTNFACE,
// 3 COLOR_BTNHIGHLIGHT, 4..15 that system colour index):
//   bits 15-12 outer top/left, 11-8 inner top/left,
//   bits 7-4 inner bottom/right, 3-0 outer bottom/right.
void MY3DBOX(HDC dc, int left, int top, int right, int bottom, WORD scheme);
// MYBITBLT / MYSTRETCHBLT: SRCCOPY from a bitmap through a memory DC. A
// bitmap passed in stays the caller's; one named by a resource is loaded
// for the call and deleted after it.
void MYBITBLT(HDC dc, int x, int y, int cx, int cy, HBITMAP bitmap, int srcX, int srcY);
void MYBITBLT(HDC dc, int x, int y, int cx, int cy, HINSTANCE instance, const char* bitmapName,
              int srcX, int srcY);
void MYSTRETCHBLT(HDC dc, int x, int y, int cx, int cy, HBITMAP bitmap, int srcX, int srcY,
                  int srcCx, int srcCy);
void MYSTRETCHBLT(HDC dc, int x, int y, int cx, int cy, HINSTANCE instance,
                  const char* bitmapName, int srcX, int srcY, int srcCx, int srcCy);
// MYDRAWTEXT: text with its cell's top-left at (x, y), in color, on a
// transparent background; the text colour is restored and the background
// mode left OPAQUE, whatever it was before.
void MYDRAWTEXT(HDC dc, int x, int y, const char* text, COLORREF color);
// MYMAKEFONT: CreateFontIndirect of height (pixels), FW_BOLD when bold is
// non-zero else FW_NORMAL, DEFAULT_CHARSET and face; every other member 0.
HFONT MYMAKEFONT(const char* face, int height, int bold);
// MYSETFONT: selects MYMAKEFONT(face, height, bold) into dc and returns the
// font selected before. The new font belongs to the caller, who selects the
// returned one back later and deletes the one that comes out.
HFONT MYSETFONT(HDC dc, const char* face, int height, int bold);
// MYDISPLAYBMP: draws the BMP file at path at (x, y), cx x cy pixels of it
// (-1: the picture's own width / height). -1 when the file cannot be
// opened, else 0; a damaged file or exhausted memory draws nothing.
int MYDISPLAYBMP(HDC dc, const char* path, int x, int y, int cx, int cy);

// ---- Messages --------------------------------------------------------------------------
// MESSAGEGETATTARAYARE: takes at most one message from the queue
// (PeekMessage, PM_REMOVE), translates and dispatches it and returns what
// the window procedure returned; 0 when there was none. A WM_QUIT taken
// here is posted again for the program's own loop.
int MESSAGEGETATTARAYARE();

// ---- File and colour dialogs -------------------------------------------------------
// The two buffers the file dialogs use (MAX_PATH_BYTES each) belong to the
// library and are filled anew by every call.
// MYSETOPENFILENAME: clears ofn and prepares it for either file dialog: the
// name and extension of path as the file name, its drive and directory
// (without the trailing separator) as the initial directory,
// filter, title, nFilterIndex 1, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
// OFN_FILEMUSTEXIST and the default extension "*".
void MYSETOPENFILENAME(OPENFILENAME& ofn, HWND owner, const char* title, const char* path,
                       const char* filter);
// MYGETOPENFILENAME / MYGETSAVEFILENAME: the dialog for path (MAX_PATH_BYTES);
// on OK the chosen path is copied into path and 1 returned. A cancel returns
// 0 and leaves path; an error is shown in a message box "警告" and returns 0.
int MYGETOPENFILENAME(HWND owner, const char* title, char* path, const char* filter);
int MYGETSAVEFILENAME(HWND owner, const char* title, char* path, const char* filter);
// MYCHOOSECOLOR: the colour dialog starting from color, with the 16 custom
// colours (null: all white, for this call only). 1 with the choice in color,
// 0 on cancel with color left.
int MYCHOOSECOLOR(HWND owner, COLORREF& color, COLORREF* custom);

// ---- Debugging and the library's entry ------------------------------------------------
// WPRINTF: wvsprintf into a 1024-byte buffer, shown with MessageBox(NULL,
// text, "wprintf", MB_OK); the length formatted.
int WPRINTF(const char* format, ...);
// LibMain / WEP: the entry and exit procedures; both return 1.
int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, char* cmdLine);
int WEP(int exitType);
