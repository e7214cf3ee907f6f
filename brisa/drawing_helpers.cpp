// Drawing helpers: each wraps one GDI operation together with the pen,
// brush, memory DC or font it needs, so that a caller draws with one call and
// finds the DC as it left it. Everything created here is deleted before the
// helper returns, except the font MYSETFONT leaves selected and the bitmap a
// caller passes to MYBITBLT / MYSTRETCHBLT.
#include <cstdint>
#include <cstring>

#include "brisa.h"
#include "dib_layout.h"
#include "resources.h"
#include "user.h"

namespace {

// BMP files, as MYDISPLAYBMP reads them and bitmap resources hold them, are
// checked by dib_layout.h against the bytes at hand before anything is drawn
// from them: a damaged file draws nothing.

constexpr DWORD kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr char kBitmapType[] = "BITMAP";  // resource type of bitmap resources
constexpr DibRules kDrawable{DibDepth(1) | DibDepth(4) | DibDepth(8) | DibDepth(24)};

// True when the BMP file in the block's size bytes, its rows included, lies
// inside them in a form StretchDIBits draws.
bool DibFits(const BYTE* block, DWORD size) {
  DibLayout layout;
  return CheckBmpFile(block, size, kDrawable, &layout) == DibFault::kNone;
}

// The pen every shape is drawn with.
HPEN SolidPen(COLORREF color) { return CreatePen(PS_SOLID, 1, color); }

// Rectangle with a pen of color and the given brush; both selected back
// afterwards.
void ShapeWithBrush(HDC dc, int left, int top, int right, int bottom, COLORREF color,
                    HBRUSH brush) {
  HPEN pen = SolidPen(color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, left, top, right, bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Scheme codes of the two-pixel frame: 4 bits each, 0..3 name the frame
// colours, 4..15 are system colour indexes as they stand.
constexpr int kSchemeColor[4] = {COLOR_WINDOWFRAME, COLOR_BTNSHADOW, COLOR_BTNFACE,
                                 COLOR_BTNHIGHLIGHT};
COLORREF SchemeColor(WORD scheme, int shift) {
  int code = (scheme >> shift) & 0x0F;
  return GetSysColor(code < 4 ? kSchemeColor[code] : code);
}

// The source rectangle of a copy; a plain copy takes cx x cy from (x, y).
struct SourceRect {
  int x, y, cx, cy;
  bool stretch;
};

// Copies from bitmap through a memory DC compatible with dc.
void BlitBitmap(HDC dc, int x, int y, int cx, int cy, HBITMAP bitmap, const SourceRect& src) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  if (src.stretch)
    StretchBlt(dc, x, y, cx, cy, memory, src.x, src.y, src.cx, src.cy, SRCCOPY);
  else
    BitBlt(dc, x, y, cx, cy, memory, src.x, src.y, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// LoadBitmap of the program's resources (one table per program, so the
// instance does not matter): the resource name of type "BITMAP" holds the
// bytes of a BMP file. A 32-bit bitmap, or 0 when there is none or it is
// damaged.
HBITMAP LoadBitmapResource(const char* name) {
  if (!name) return 0;
  for (const CustomResource& r : ProgramResources().custom) {
    if (!r.name || !r.type || lstrcmpi(r.name, name) != 0 || lstrcmp(r.type, kBitmapType) != 0)
      continue;
    const BYTE* block = static_cast<const BYTE*>(r.data);
    if (r.size < kFileHeaderBytes || r.size > kMaxGlobalBlockBytes) return 0;
    BITMAPFILEHEADER fileHeader;
    std::memcpy(&fileHeader, block, sizeof fileHeader);
    DWORD offBits = fileHeader.bfOffBits;
    if (!DibFits(block, static_cast<DWORD>(r.size))) return 0;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(block + kFileHeaderBytes);
    BITMAPINFOHEADER h;
    std::memcpy(&h, info, sizeof h);
    int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(0, width, height);
    if (!bitmap) return 0;
    HDC memory = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchDIBits(memory, 0, 0, width, height, 0, 0, width, height, block + offBits, info,
                  DIB_RGB_COLORS, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
  }
  return 0;
}

// As BlitBitmap, from a bitmap resource loaded for the copy and deleted after.
void BlitResource(HDC dc, int x, int y, int cx, int cy, HINSTANCE, const char* name,
                  const SourceRect& src) {
  HBITMAP bitmap = LoadBitmapResource(name);
  if (!bitmap) return;
  BlitBitmap(dc, x, y, cx, cy, bitmap, src);
  DeleteObject(bitmap);
}

}  // namespace

// ---- Lines and rectangles -----------------------------------------------------

void MYLINE(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
  HPEN pen = SolidPen(color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void MYBOX(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  ShapeWithBrush(dc, left, top, right, bottom, color, GetStockObject(NULL_BRUSH));
}

void MYBOXF(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  ShapeWithBrush(dc, left, top, right, bottom, color, brush);
  DeleteObject(brush);
}

void MYROUNDRECT(HDC dc, int left, int top, int right, int bottom, int corner, COLORREF color) {
  HPEN pen = SolidPen(color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  RoundRect(dc, left, top, right, bottom, corner, corner);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// One-pixel frame: top and left edges light, bottom and right edges dark.
void MY3DBOX(HDC dc, int left, int top, int right, int bottom, COLORREF light, COLORREF dark) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HPEN pen = SolidPen(light);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Rectangle(dc, left, top, right, bottom);
  HPEN darkPen = SolidPen(dark);
  SelectObject(dc, darkPen);
  DeleteObject(pen);
  MoveTo(dc, left, bottom - 1);
  LineTo(dc, right, bottom - 1);
  MoveTo(dc, right - 1, top);
  LineTo(dc, right - 1, bottom);
  SelectObject(dc, oldPen);
  DeleteObject(darkPen);
  SelectObject(dc, oldBrush);
}

// Two-pixel frame in system colours. scheme holds four 4-bit codes:
//   bits 15-12 outer top/left    bits 11-8 inner top/left
//   bits  7-4  inner bottom/right bits 3-0 outer bottom/right
void MY3DBOX(HDC dc, int left, int top, int right, int bottom, WORD scheme) {
  COLORREF outerLight = SchemeColor(scheme, 12);
  COLORREF innerLight = SchemeColor(scheme, 8);
  COLORREF innerDark = SchemeColor(scheme, 4);
  COLORREF outerDark = SchemeColor(scheme, 0);
  int r = right - 1, b = bottom - 1;
  MYLINE(dc, r, top, left, top, outerLight);
  MYLINE(dc, left, top, left, b, outerLight);
  MYLINE(dc, left, b, r, b, outerDark);
  MYLINE(dc, r, b, r, top - 1, outerDark);
  MYLINE(dc, r - 1, top + 1, left + 1, top + 1, innerLight);
  MYLINE(dc, left + 1, top + 1, left + 1, b - 1, innerLight);
  MYLINE(dc, left + 1, b - 1, r - 1, b - 1, innerDark);
  MYLINE(dc, r - 1, b - 1, r - 1, top, innerDark);
}

// ---- Bitmaps ----------------------------------------------------------------------

void MYBITBLT(HDC dc, int x, int y, int cx, int cy, HBITMAP bitmap, int srcX, int srcY) {
  BlitBitmap(dc, x, y, cx, cy, bitmap, {srcX, srcY, cx, cy, false});
}

void MYBITBLT(HDC dc, int x, int y, int cx, int cy, HINSTANCE instance, const char* bitmapName,
              int srcX, int srcY) {
  BlitResource(dc, x, y, cx, cy, instance, bitmapName, {srcX, srcY, cx, cy, false});
}

void MYSTRETCHBLT(HDC dc, int x, int y, int cx, int cy, HBITMAP bitmap, int srcX, int srcY,
                  int srcCx, int srcCy) {
  BlitBitmap(dc, x, y, cx, cy, bitmap, {srcX, srcY, srcCx, srcCy, true});
}

void MYSTRETCHBLT(HDC dc, int x, int y, int cx, int cy, HINSTANCE instance,
                  const char* bitmapName, int srcX, int srcY, int srcCx, int srcCy) {
  BlitResource(dc, x, y, cx, cy, instance, bitmapName, {srcX, srcY, srcCx, srcCy, true});
}

// ---- Text and fonts -----------------------------------------------------------------

// The background mode is left OPAQUE whatever it was before.
void MYDRAWTEXT(HDC dc, int x, int y, const char* text, COLORREF color) {
  SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, color);
  TextOut(dc, x, y, text, lstrlen(text));
  SetTextColor(dc, old);
  SetBkMode(dc, OPAQUE);
}

// A face name longer than LOGFONT holds is cut before a whole character.
HFONT MYMAKEFONT(const char* face, int height, int bold) {
  LOGFONT font;
  std::memset(&font, 0, sizeof font);
  font.lfHeight = static_cast<int16_t>(height);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  int n = 0;
  while (face && face[n]) {
    int step = IsDBCSLeadByte(static_cast<BYTE>(face[n])) && face[n + 1] ? 2 : 1;
    if (n + step > LF_FACESIZE - 1) break;
    n += step;
  }
  if (n) std::memcpy(font.lfFaceName, face, n);
  return CreateFontIndirect(&font);
}

// The new font stays selected and belongs to the caller.
HFONT MYSETFONT(HDC dc, const char* face, int height, int bold) {
  return SelectObject(dc, MYMAKEFONT(face, height, bold));
}


// ---- BMP files ---------------------------------------------------------------------

// cx or cy of -1 draws the picture at its own width or height. Returns -1
// when the file cannot be opened, else 0.
int MYDISPLAYBMP(HDC dc, const char* path, int x, int y, int cx, int cy) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return -1;
  LONG fileLength = _llseek(file, 0, 2);
  _llseek(file, 0, 0);
  BITMAPFILEHEADER fileHeader;
  if (fileLength < static_cast<LONG>(kFileHeaderBytes) ||
      _lread(file, &fileHeader, sizeof fileHeader) != sizeof fileHeader) {
    _lclose(file);
    return 0;
  }
  // A file shorter than its header claims leaves the tail of the block zero;
  // a claim of 0 (some writers leave it so) takes the file's own length.
  DWORD claimed = fileHeader.bfSize, offBits = fileHeader.bfOffBits;
  DWORD size = claimed > static_cast<DWORD>(fileLength) ? claimed : fileLength;
  HGLOBAL h = 0;
  void* p = nullptr;
  if (!MYGLOBALALLOCLOCK(h, p, size)) {
    _lclose(file);
    return 0;
  }
  _llseek(file, 0, 0);
  LONG got = _hread(file, p, fileLength);
  _lclose(file);
  const BYTE* block = static_cast<const BYTE*>(p);
  if (got == fileLength && DibFits(block, size)) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(block + kFileHeaderBytes);
    BITMAPINFOHEADER header;
    std::memcpy(&header, info, sizeof header);
    if (cx == -1) cx = header.biWidth;
    if (cy == -1) cy = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    StretchDIBits(dc, x, y, cx, cy, 0, 0, cx, cy, block + offBits, info, DIB_RGB_COLORS, SRCCOPY);
  }
  MYGLOBALUNLOCKFREE(h);
  return 0;
}
