/*
 * Checks the WinG and GDI bitmap calls by writing or blitting a few known pixels and reading them
 * back, either straight from the bitmap's memory or with GetPixel. The tests cover row order for
 * both signs of the height, colour matching between tables, refused input and blits to a
 * true-colour surface. A bitmap has to be selected into a DC before drawing and the old object put
 * back before it is deleted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gdi.h"

namespace {

// The colour table follows the header directly, which is the layout the calls expect behind the
// BITMAPINFO pointer this is cast to.
struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
};

// Entry i gets blue i, green 255 - i and red i / 2, so no two entries are alike and a colour
// identifies its index: entry 3 is {3, 252, 1}.
Info IndexedInfo(LONG width, LONG height, WORD bits = 8) {
  Info info;
  info.header.biSize = 40;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  for (int i = 0; i < 256; ++i)
    info.colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  return info;
}

}  // namespace

TEST(WinG, BitmapOrientationFollowsTheSignOfTheHeight) {
  HDC dc = WinGCreateDC();
  ASSERT_NE(dc, 0);
  Info src = IndexedInfo(4, 2);
  // Source DIB bottom-up: memory row 0 is the picture's bottom row.
  BYTE pixels[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  for (LONG h : {-2, 2}) {
    Info info = IndexedInfo(4, h);
    void* bits = nullptr;
    HBITMAP b = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &bits);
    ASSERT_NE(b, 0);
    HGDIOBJ old = SelectObject(dc, b);
    ASSERT_NE(old, 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, pixels, reinterpret_cast<BITMAPINFO*>(&src),
                            DIB_RGB_COLORS, SRCCOPY), 2);
    const BYTE* mem = static_cast<BYTE*>(bits);
    // Top row of the picture is the source's last memory row (value 2).
    EXPECT_EQ(mem[0], h < 0 ? 2 : 1) << "height " << h;
    EXPECT_FALSE(DeleteObject(b));  // still selected
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(b));
  }
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(WinG, StretchDibitsMatchesColoursAgainstTheBitmapTable) {
  HDC dc = WinGCreateDC();
  Info dest = IndexedInfo(8, -1);
  // Destination entry 7 holds the colour of the source's entry 3; entry 3 differs.
  Info src = IndexedInfo(2, 1, 4);
  // Overwriting entry 3 leaves 7 as the only match for the source's colour 3, so copying indices
  // unchanged would give 3 and fail. Entry 5 is equal in both tables and stays 5.
  dest.colors[3] = {1, 2, 3, 0};
  dest.colors[7] = src.colors[3];
  void* bits = nullptr;
  HBITMAP b = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&dest), &bits);
  ASSERT_NE(b, 0);
  HGDIOBJ old = SelectObject(dc, b);
  // The high half of the byte is the left pixel; the other bytes only fill the row to the 4 bytes
  // that a DIB row is padded to.
  BYTE pixels[4] = {0x35, 0, 0, 0};  // 4-bit pixels 3 and 5
  // Stretched to 4 pixels: each source pixel twice.
  StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 2, 1, pixels, reinterpret_cast<BITMAPINFO*>(&src),
                DIB_RGB_COLORS, SRCCOPY);
  const BYTE* mem = static_cast<BYTE*>(bits);
  EXPECT_EQ(mem[0], 7);
  EXPECT_EQ(mem[1], 7);
  EXPECT_EQ(mem[2], 5);
  EXPECT_EQ(mem[3], 5);
  EXPECT_EQ(mem[4], 0);  // outside the destination rectangle: untouched
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
}

TEST(WinG, RefusesWhatItCannotHold) {
  HDC dc = WinGCreateDC();
  void* bits = nullptr;
  Info zero = IndexedInfo(0, 5);
  EXPECT_EQ(WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&zero), &bits), 0);
  Info deep = IndexedInfo(4, 4, 24);
  EXPECT_EQ(WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&deep), &bits), 0);
  // 65532 x 65535 is 4294639620 bytes, which still fits 32 unsigned bits but not a signed count.
  Info huge = IndexedInfo(65532, -65535);
  EXPECT_EQ(WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&huge), &bits), 0);
  EXPECT_EQ(SelectObject(dc, 0x1234), 0);
  EXPECT_FALSE(DeleteObject(0x1234));
  EXPECT_FALSE(DeleteDC(0x1234));
  DeleteDC(dc);
}

TEST(WinG, BlitsToTrueColourGoThroughTheSelectedBitmapsTableInEitherOrientation) {
  HDC screen = CreateCompatibleDC(0);
  HBITMAP surface = CreateCompatibleBitmap(screen, 8, 4);
  HGDIOBJ oldSurface = SelectObject(screen, surface);
  for (LONG h : {-2, 2}) {
    HDC dc = WinGCreateDC();
    Info info = IndexedInfo(4, h);
    void* bits = nullptr;
    HBITMAP b = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &bits);
    HGDIOBJ old = SelectObject(dc, b);
    // Picture rows: top 1 2 3 4, bottom 5 6 7 8, whichever way memory runs.
    BYTE* mem = static_cast<BYTE*>(bits);
    // A negative height puts the top row first in memory; otherwise it is the second row, 4 bytes
    // on.
    BYTE* top = h < 0 ? mem : mem + 4;
    BYTE* bottom = h < 0 ? mem + 4 : mem;
    for (int x = 0; x < 4; ++x) top[x] = static_cast<BYTE>(1 + x), bottom[x] = static_cast<BYTE>(5 + x);
    // A new table after creation is the one used.
    RGBQUAD red = {0, 0, 255, 0};
    EXPECT_EQ(WinGSetDIBColorTable(dc, 2, 1, &red), 1);
    // The expected colour of an index: only entry 2 was replaced, so the others must still come
    // from the creation table.
    auto colour = [&](int i) {
      const RGBQUAD& q = i == 2 ? red : info.colors[i];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };

    // Starts at source column 1, so the top row brings 2 3 4 and the bottom row 6 7 8.
    EXPECT_TRUE(WinGBitBlt(screen, 1, 1, 3, 2, dc, 1, 0));
    EXPECT_EQ(GetPixel(screen, 1, 1), colour(2)) << h;
    EXPECT_EQ(GetPixel(screen, 3, 1), colour(4)) << h;
    EXPECT_EQ(GetPixel(screen, 1, 2), colour(6)) << h;
    // Doubled: each source pixel becomes 2 x 2.
    EXPECT_TRUE(WinGStretchBlt(screen, 0, 0, 8, 4, dc, 0, 0, 4, 2));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixel(screen, x, y), colour(1 + x / 2 + 4 * (y / 2))) << h << " " << x << "," << y;
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
  }
  SelectObject(screen, oldSurface);
  DeleteObject(surface);
  DeleteDC(screen);
}
