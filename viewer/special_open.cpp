/*
 * Opens a second MAG file on top of the picture already shown, either laying its pixels over the
 * shown ones or taking over only its palette. SpecialOpen asks for the file, checks its header and
 * picks the operation by kind; both operations change w.current in place through the window's
 * wingDC, and AfterLoad follows whatever they return. PlacePart draws nothing: it only works out
 * which rectangle can be copied.
 */
#include "special_open.h"

#include <algorithm>
#include <memory>

#include "brisa.h"
#include "kernel.h"
#include "viewer_window.h"

namespace {

constexpr char kMagFilter[] = "MAG(*.mag)\0*.mag\0";
constexpr int kMagPaletteBytes = 256 * 3;

int Colors(const MagHeader& h) { return (h.screenMode & kScreenMode256) ? 256 : 16; }

}  // namespace

int PlacePart(const MagHeader& h, const DibImage& overlay, const DibImage& picture,
              PartPlacement* place) {
  // The decoder widens the rectangle to whole flag bytes (8 pixels at 16
  // colours, 4 at 256) and doubles the rows of 200-line pictures, as the
  // shown picture's rows were doubled.
  int rowFactor = (h.screenMode & kScreenMode200Line) ? 2 : 1;
  // The remainder is the part's offset inside the widened overlay: at 16 colours a displayLeft of
  // 13 gives 5, so overlay column 5 lands on picture column 13.
  int srcX = h.displayLeft & ((h.screenMode & kScreenMode256) ? 3 : 7);
  int x = h.displayLeft;
  int y = h.displayTop * rowFactor;
  int cx = std::min<int>(h.displayWidth, overlay.width - srcX);
  int cy = std::min<int>(h.displayHeight * rowFactor, overlay.height);
  // Clipped to the picture too: 100 columns starting at 600 in a 640-wide picture leave 40.
  cx = std::min(cx, picture.width - x);
  cy = std::min(cy, picture.height - y);
  if (cx <= 0 || cy <= 0) return 0;
  *place = {x, y, cx, cy, srcX, 0};
  return 1;
}

int CombinePartPicture(const char* path, HDC wingDC, DibImage* picture) {
  MagHeader h;
  if (!picture->bitmap || !LoadMagHeader(path, &h, nullptr, nullptr, 0)) return 0;
  auto overlay = std::make_unique<DibImage>();
  if (!LoadMag(path, wingDC, overlay.get())) return 0;
  PartPlacement place;
  // A part wholly outside the picture copies nothing, yet still counts as success.
  if (PlacePart(h, *overlay, *picture, &place)) {
    HGDIOBJ before = SelectObject(wingDC, picture->bitmap);
    HDC source = WinGCreateDC();
    HGDIOBJ sourceBefore = SelectObject(source, overlay->bitmap);
    // Every pixel of the rectangle replaces the one below it; no colour is
    // transparent.
    BitBlt(wingDC, place.x, place.y, place.cx, place.cy, source, place.srcX, place.srcY, SRCCOPY);
    // GDI does not delete a bitmap that is selected into a DC, so the overlay's leaves before it
    // is released.
    SelectObject(source, sourceBefore);
    DeleteDC(source);
    if (before) SelectObject(wingDC, before);
  }
  ReleaseDibImage(overlay.get());
  return 1;
}

int LoadMagPalette(const char* path, HDC wingDC, DibImage* picture) {
  MagHeader h;
  if (!picture->bitmap || !LoadMagHeader(path, &h, nullptr, nullptr, 0)) return 0;
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return 0;
  BYTE bytes[kMagPaletteBytes];
  LONG got = 0;
  if (_llseek(file, static_cast<LONG>(h.paletteOffset), 0) == static_cast<LONG>(h.paletteOffset))
    got = _hread(file, bytes, Colors(h) * 3);
  _lclose(file);
  // Only whole entries count: 47 of 48 bytes give 15 colours, and the remaining one keeps its old
  // value.
  int n = got > 0 ? static_cast<int>(got / 3) : 0;
  // MAG keeps green, red, blue; the reserved bytes stay.
  for (int i = 0; i < n; ++i) {
    picture->colors[i].rgbBlue = bytes[3 * i + 2];
    picture->colors[i].rgbGreen = bytes[3 * i];
    picture->colors[i].rgbRed = bytes[3 * i + 1];
  }
  if (n > 0) {
    // The colour table is set on whichever bitmap the DC holds, so the picture must be selected
    // first.
    HGDIOBJ before = SelectObject(wingDC, picture->bitmap);
    WinGSetDIBColorTable(wingDC, 0, static_cast<UINT>(n), picture->colors);
    if (before) SelectObject(wingDC, before);
  }
  return n;
}

void SpecialOpen(ViewerWindow& w, int kind) {
  if (!w.HasImage()) return;
  char file[MAX_PATH_BYTES];
  lstrcpy(file, w.path);
  if (!MYGETOPENFILENAME(w.hwnd, "特殊なオープン", file, kMagFilter)) return;
  MagHeader h;
  // Checked before w.path changes, so a file without a readable header leaves the window as it
  // was.
  if (!LoadMagHeader(file, &h, nullptr, nullptr, 0)) return;
  switch (kind) {
    case kSpecialLoadPalette:
      lstrcpy(w.path, file);
      LoadMagPalette(w.path, w.wingDC, &w.current);
      break;
    case kSpecialCombine:
      lstrcpy(w.path, file);
      CombinePartPicture(w.path, w.wingDC, &w.current);
      break;
    default:  // attaching draws nothing
      break;
  }
  w.AfterLoad();
}
