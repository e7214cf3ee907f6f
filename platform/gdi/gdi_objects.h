// The gdi area's own records: objects behind HGDIOBJ handles and device
// contexts behind HDC handles. Shared by the gdi sources and by the user
// area, which makes window DCs on window surfaces (32-bit bitmaps) and
// passes on the desktop's text section.
#pragma once

#include <memory>

#include "gdi.h"

enum class GdiKind { kBitmap, kPen, kBrush, kFont, kPalette };

struct GdiObject {
  explicit GdiObject(GdiKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  GdiKind kind;
  bool stock = false;  // stock objects are never deleted
  int selections = 0;  // DCs that have the object selected
};

// A bitmap: 1 bit (the memory DC's default), 8 bits indexed through colors,
// or 32 bits (0xFFRRGGBB per pixel). Rows are stride bytes apart; memory
// holds the top row first when topDown, else the bottom row first.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(GdiKind::kBitmap) {}
  ~Bitmap() override;
  int width = 0;
  int height = 0;
  int bitCount = 8;
  int stride = 0;
  bool topDown = true;
  BYTE* memory = nullptr;
  RGBQUAD colors[256] = {};

  // Row y counted from the top of the picture.
  BYTE* Row(int y) const { return memory + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
};

// A pen: null pens draw nothing; solid pens are one pixel wide.
struct Pen : GdiObject {
  Pen() : GdiObject(GdiKind::kPen) {}
  bool null = false;
  COLORREF color = 0;
};

// A brush: null brushes fill nothing.
struct Brush : GdiObject {
  Brush() : GdiObject(GdiKind::kBrush) {}
  bool null = false;
  COLORREF color = 0;
};

struct Font : GdiObject {
  Font() : GdiObject(GdiKind::kFont) {}
  LOGFONT logFont = {};
};

struct Palette : GdiObject {
  Palette() : GdiObject(GdiKind::kPalette) {}
  int count = 0;
  PALETTEENTRY entries[256] = {};
};

struct DeviceContext {
  HBITMAP bitmap = 0;   // the selected bitmap (a surface DC's surface)
  bool surface = false;  // a window DC: its bitmap cannot be replaced
  bool clipped = false;  // clip holds a clip rectangle; else the whole bitmap
  RECT clip = {};
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HPALETTE palette = 0;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int x = 0, y = 0;  // current position
  // A window DC: the bounds of the pixels drawing may have changed, which
  // is all ReleaseDC has to present.
  RECT drawn = {};
};

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object);
GdiObject* LookupGdiObject(HGDIOBJ h);
Bitmap* LookupBitmap(HGDIOBJ h);
DeviceContext* LookupDc(HDC h);
// The bitmap selected into dc, or null.
Bitmap* SelectedBitmap(HDC dc);
// A new bitmap of the given shape with zeroed memory, or null when it is
// too large or memory is short.
std::unique_ptr<Bitmap> NewBitmap(int width, int height, int bitCount, bool topDown);

// ---- Window DCs ----------------------------------------------------------------
// CreateSurfaceDc: a DC drawing into surface (a 32-bit bitmap the user layer
// made with NewBitmap(w, h, 32, true) + AddGdiObject), clipped to clip in the
// surface's coordinates. It starts with the stock objects, like every DC;
// SelectObject of a bitmap into it fails. The surface counts as selected
// while the DC exists, so DeleteObject refuses it until DeleteSurfaceDc.
// Returns 0 when surface is not a bitmap.
HDC CreateSurfaceDc(HBITMAP surface, const RECT& clip);
// SetDcClip: replaces the clip rectangle of any DC (an empty one clips
// everything away). Selecting another bitmap into a memory DC resets its
// clip to the whole bitmap.
void SetDcClip(HDC dc, const RECT& clip);
// DeleteSurfaceDc: releases a DC made by CreateSurfaceDc (ReleaseDC,
// EndPaint); the objects selected into it are released, not deleted. FALSE
// for any other handle. drawn (when not null) receives the bounds of what
// the DC drew, empty when it drew nothing.
BOOL DeleteSurfaceDc(HDC dc, RECT* drawn = nullptr);

// ---- Text ----------------------------------------------------------------------------
// SetTextRasterizer: the text section of the desktop (user/desktop.h), set by
// InstallDesktop (null: text draws nothing and measures 0 x 0).
struct TextRasterizer;
void SetTextRasterizer(const TextRasterizer* rasterizer);

// ---- Device ---------------------------------------------------------------------------
// SetScreenSize: the screen's pixels, for GetDeviceCaps HORZRES / VERTRES
// (640 x 480 until the user layer tells).
void SetScreenSize(int width, int height);
// The display behaves as a 256-colour palette device (RC_PALETTE, a system
// palette that RealizePalette fills) when the environment variable
// KOVA_PALETTE_DEVICE is 1 at the first query, or after
// SetPaletteDeviceForTests(true).
bool IsPaletteDevice();
void SetPaletteDeviceForTests(bool on);
