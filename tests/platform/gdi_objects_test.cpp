/*
 * Follows GDI handles from creation through selection to deletion, and checks what GetObject, the
 * DC attributes and the device queries report on the way. A deletion is refused while a DC holds
 * the object, so the tests put another object back, or delete the DC, before they expect it to
 * succeed. The palette tests depend on process-wide state: LogPalette builds input for
 * CreatePalette, and PaletteDevice turns a switch on and turns it off again at scope end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gdi.h"
#include "gdi/gdi_objects.h"

TEST(GdiObjects, EveryDcStartsWithTheStockObjectsAndSelectObjectReturnsThePreviousOfItsKind) {
  HDC dc = CreateCompatibleDC(0);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  LOGFONT lf = {};
  lf.lfHeight = 12;
  HFONT font = CreateFontIndirect(&lf);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
  ASSERT_TRUE(pen && brush && font && bitmap);

  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  // A new DC already holds a bitmap, so the first selection returns a real handle and not 0.
  HGDIOBJ firstBitmap = SelectObject(dc, bitmap);
  EXPECT_NE(firstBitmap, 0);
  BITMAP bm;
  ASSERT_EQ(GetObject(firstBitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);  // the 1 x 1 monochrome bitmap
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Selecting a pen again hands back the pen, not the brush or font.
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), brush);
  EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
  EXPECT_EQ(SelectObject(dc, firstBitmap), bitmap);
  EXPECT_EQ(SelectObject(dc, 0x7777), 0);
  EXPECT_EQ(SelectObject(0x7777, pen), 0);

  // Each of the four was swapped out above; one still selected would be refused.
  for (HGDIOBJ o : {pen, brush, font, bitmap}) EXPECT_TRUE(DeleteObject(o));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, DeleteObjectIsRefusedWhileSelectedAndForStockObjects) {
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(a, pen);
  SelectObject(b, pen);
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(a, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));  // b still has it
  EXPECT_TRUE(DeleteDC(b));         // releases, does not delete
  EXPECT_TRUE(DeleteObject(pen));
  // The handle no longer names an object, so a second deletion fails.
  EXPECT_FALSE(DeleteObject(pen));
  for (int stock : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN,
                    SYSTEM_FONT, DEFAULT_PALETTE}) {
    HGDIOBJ o = GetStockObject(stock);
    ASSERT_NE(o, 0) << stock;
    EXPECT_FALSE(DeleteObject(o)) << stock;
    EXPECT_EQ(GetStockObject(stock), o);
  }
  EXPECT_EQ(GetStockObject(9), 0);
  EXPECT_EQ(GetStockObject(-1), 0);
  EXPECT_TRUE(DeleteDC(a));
}

TEST(GdiObjects, PensAreOnePixelSolidOrNull) {
  // Width 0 is accepted like 1, while 2 and -1 are not. Style 3 is neither PS_SOLID nor PS_NULL
  // and fails even at width 1.
  struct {
    int style, width;
    bool made;
  } cases[] = {{PS_SOLID, 0, true}, {PS_SOLID, 1, true}, {PS_NULL, 1, true},
               {PS_SOLID, 2, false}, {3, 1, false},      {PS_SOLID, -1, false}};
  for (auto c : cases) {
    HPEN pen = CreatePen(c.style, c.width, 0);
    EXPECT_EQ(pen != 0, c.made) << c.style << " " << c.width;
    if (pen) DeleteObject(pen);
  }
}

TEST(GdiObjects, GetObjectDescribesBitmapsFontsAndPalettes) {
  HBITMAP b = CreateCompatibleBitmap(0, 5, 3);
  BITMAP bm;
  ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmType, 0);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  // 5 pixels of 4 bytes each.
  EXPECT_EQ(bm.bmWidthBytes, 20);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_NE(bm.bmBits, nullptr);
  EXPECT_EQ(GetObject(b, 4, &bm), 4);  // no more than asked for
  DeleteObject(b);
  EXPECT_EQ(GetObject(b, sizeof bm, &bm), 0);
  EXPECT_EQ(CreateCompatibleBitmap(0, 0, 3), 0);

  LOGFONT lf = {}, back = {};
  lf.lfHeight = 12;
  lf.lfWeight = FW_BOLD;
  HFONT f = CreateFontIndirect(&lf);
  ASSERT_EQ(GetObject(f, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, 12);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  DeleteObject(f);

  WORD entries = 0;
  // For a palette GetObject writes just its 16-bit entry count, hence the result 2.
  EXPECT_EQ(GetObject(GetStockObject(DEFAULT_PALETTE), sizeof entries, &entries), 2);
  EXPECT_EQ(entries, 20);
  EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof bm, &bm), 0);
}

TEST(GdiObjects, AttributesReturnTheirPreviousValues) {
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetBkMode(dc, 7), 0);  // not a mode
  // The rejected mode left the old one in place.
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc), RGB(7, 8, 9));
  EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
  DeleteDC(dc);
  // The DC is gone. Colour calls report this with CLR_INVALID, as 0 would be black, a real colour;
  // 0 is not a background mode, so SetBkMode can return it.
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
}

namespace {

// A logical palette of n entries, entry i = (i, 255 - i, n).
struct LogPalette {
  // version, count and entries must stay in this order and at these sizes, because get() hands the
  // object out as a LOGPALETTE.
  WORD version = 0x300, count;
  PALETTEENTRY entries[256];
  // n may be 0 to 256, the size of entries. With n = 16, entry 3 is (3, 252, 16); with n = 256 the
  // blue byte wraps to 0.
  explicit LogPalette(int n) : count(static_cast<WORD>(n)) {
    for (int i = 0; i < n; ++i)
      entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(n),
                    PC_NOCOLLAPSE};
  }
  const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

// Turns the palette-device switch on for a scope.
struct PaletteDevice {
  // The destructor also runs when an ASSERT leaves the test early, so the switch does not leak
  // into later tests.
  PaletteDevice() { SetPaletteDeviceForTests(true); }
  ~PaletteDevice() { SetPaletteDeviceForTests(false); }
};

}  // namespace

TEST(GdiPalettes, ATrueColourDeviceRealisesNothing) {
  SetPaletteDeviceForTests(false);
  HDC dc = CreateCompatibleDC(0);
  LogPalette lp(16);
  HPALETTE pal = CreatePalette(lp.get());
  ASSERT_NE(pal, 0);
  EXPECT_EQ(SelectPalette(dc, pal, FALSE), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(dc), 0);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
  PALETTEENTRY e;
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 1, &e), 0);
  EXPECT_FALSE(DeleteObject(pal));  // selected
  EXPECT_EQ(SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE), pal);
  EXPECT_TRUE(DeleteObject(pal));
  // A pen is a valid handle of the wrong kind, which SelectPalette answers with 0.
  EXPECT_EQ(SelectPalette(dc, GetStockObject(BLACK_PEN), FALSE), 0);
  DeleteDC(dc);
}

TEST(GdiPalettes, APaletteDeviceCountsTheSystemEntriesARealisationChanges) {
  PaletteDevice on;
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 20);

  // Start from the default palette's colours, whatever ran before.
  SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE);
  LogPalette black(256);
  for (PALETTEENTRY& e : black.entries) e = {0, 0, 0, 0};
  HPALETTE clear = CreatePalette(black.get());
  SelectPalette(dc, clear, FALSE);
  // Makes the system palette black throughout, so that realising the default palette next changes
  // a known number of entries: its 20 colours less black, 19.
  RealizePalette(dc);
  SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE);
  EXPECT_EQ(RealizePalette(dc), 19);  // every static colour but black
  PALETTEENTRY sys[256];
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256);
  EXPECT_EQ(sys[255].peRed, 255);  // white at the top end
  EXPECT_EQ(sys[7].peRed, 192);

  LogPalette lp(16);
  HPALETTE pal = CreatePalette(lp.get());
  SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(RealizePalette(dc), 16);
  EXPECT_EQ(RealizePalette(dc), 0);  // already there
  // Asking for 20 entries from 250 is cut at the end of the 256-entry palette: 256 - 250 = 6.
  ASSERT_EQ(GetSystemPaletteEntries(dc, 250, 20, sys), 6);
  ASSERT_EQ(GetSystemPaletteEntries(dc, 3, 1, sys), 1);
  EXPECT_EQ(sys[0].peRed, 3);
  EXPECT_EQ(sys[0].peGreen, 252);
  EXPECT_EQ(sys[0].peBlue, 16);

  // pal must leave the DC before it can be deleted; clear was already replaced above.
  SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
  DeleteObject(clear);
  DeleteDC(dc);
}

TEST(GdiPalettes, CreatePaletteTakesOneTo256Entries) {
  LogPalette none(0), full(256);
  EXPECT_EQ(CreatePalette(none.get()), 0);
  EXPECT_EQ(CreatePalette(nullptr), 0);
  HPALETTE p = CreatePalette(full.get());
  WORD n = 0;
  GetObject(p, sizeof n, &n);
  EXPECT_EQ(n, 256);
  DeleteObject(p);
}

TEST(GdiDevice, ScreenSizeComesFromTheUserLayer) {
  HDC dc = CreateCompatibleDC(0);
  SetScreenSize(1280, 1024);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, 9999), 0);
  EXPECT_EQ(GetDeviceCaps(0x7777, HORZRES), 0);
  // The size is global state, so this keeps 1280 x 1024 from reaching later tests.
  SetScreenSize(640, 480);
  DeleteDC(dc);
}
