// The gdi area's own records: objects behind HGDIOBJ handles and device
// contexts behind HDC handles. Shared by the gdi sources and, later, the
// user area (window surfaces are bitmaps too).
#pragma once

#include <memory>

#include "gdi.h"

enum class GdiKind { kBitmap };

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

struct DeviceContext {
  HBITMAP bitmap = 0;  // the selected bitmap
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
