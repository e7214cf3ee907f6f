/*
 * Exercises BitBlt, StretchBlt, SetDIBitsToDevice and StretchDIBits on small bitmaps and checks
 * the results pixel by pixel. Indexed and True each own a memory DC with a bitmap selected into
 * it: the first exposes raw palette indexes through At, the second is read with GetPixel.
 * IndexedInfo supplies the shared colour table and EntryColour predicts the colour an index should
 * turn into, so a wrong index, row or column shows as a wrong value. Pixels outside the drawn area
 * are prefilled and checked too, which catches drawing beyond the intended rectangle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi.h"
#include "gdi/gdi_objects.h"

namespace {

// The colour table must directly follow the header, because the tests cast an Info to BITMAPINFO,
// which declares room for just one colour.
struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
};

// Table entry i is (i, 2i, 255 - i) as red, green, blue.
Info IndexedInfo(LONG width, LONG height, WORD bits = 8) {
  // RGBQUAD stores blue first, hence the reversed order in the loop. The green value 2 * i fits a
  // byte up to entry 127 and wraps above that, for example 400 to 144 for entry 200.
  Info info;
  info.header = {40, width, height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i)
    info.colors[i] = {static_cast<BYTE>(255 - i), static_cast<BYTE>(2 * i), static_cast<BYTE>(i), 0};
  return info;
}

COLORREF EntryColour(int i) { return RGB(i, 2 * i, 255 - i); }

// A memory DC with an 8-bit WinG bitmap (top-down unless height > 0).
struct Indexed {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  BYTE* bits = nullptr;
  int stride;
  // Rows are padded to a multiple of 4 bytes, so a width of 6 gives a stride of 8. The Info is a
  // copy, and its size is overwritten with w and h, so one table can serve bitmaps of different
  // size and orientation.
  Indexed(int w, int h, Info info) : stride((w + 3) & ~3) {
    info.header.biWidth = w;
    info.header.biHeight = h;
    dc = WinGCreateDC();
    void* p = nullptr;
    bitmap = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &p);
    bits = static_cast<BYTE*>(p);
    old = SelectObject(dc, bitmap);
  }
  explicit Indexed(int w, int h) : Indexed(w, h, IndexedInfo(w, h)) {}
  ~Indexed() {
    // The bitmap must be out of the DC before it is deleted, since GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Index at (x, y) counted from the top of the picture.
  BYTE& At(int x, int y, int height) {
    // A bottom-up bitmap stores its last row first: with height 2, y = 0 is found in stored row 1.
    // The caller must pass the same signed height the bitmap was made with.
    return bits[static_cast<size_t>(height < 0 ? y : height - 1 - y) * stride + x];
  }
};

// A memory DC with a 32-bit bitmap filled with one colour.
struct True {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  int width, height;
  True(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
    // The fill gives every pixel a known colour, so that tests can tell which ones a blit left
    // alone.
    HBRUSH b = CreateSolidBrush(fill);
    RECT all = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    FillRect(dc, &all, b);
    DeleteObject(b);
  }
  ~True() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

}  // namespace

TEST(GdiBlit, BitBltBetweenIndexedBitmapsKeepsIndexesEvenWhenColoursRepeat) {
  Info table = IndexedInfo(4, -2);
  // With entries 3 and 7 alike, a copy that looked up each colour in the destination table would
  // merge the two indexes. The picture uses both, so only a copy of the raw indexes passes.
  table.colors[7] = table.colors[3];  // two entries of one colour
  Indexed src(4, -2, table), dest(4, 2, table);  // top-down into bottom-up
  const BYTE picture[2][4] = {{7, 3, 200, 1}, {0, 255, 7, 3}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.At(x, y, -2) = picture[y][x];
  EXPECT_TRUE(BitBlt(dest.dc, 0, 0, 4, 2, src.dc, 0, 0, SRCCOPY));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.At(x, y, 2), picture[y][x]) << x << "," << y;
}

TEST(GdiBlit, IndexedSourcesReachTrueColourThroughTheirTable) {
  Indexed src(4, -1);
  for (int x = 0; x < 4; ++x) src.At(x, 0, -1) = static_cast<BYTE>(10 * x + 1);
  // The destination is larger than the 4 x 1 source, which leaves pixels to the left, to the right
  // and above to show stray writes.
  True dest(6, 2);
  EXPECT_TRUE(BitBlt(dest.dc, 1, 1, 4, 1, src.dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dest.dc, 1 + x, 1), EntryColour(10 * x + 1));
  EXPECT_EQ(GetPixel(dest.dc, 0, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dest.dc, 5, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dest.dc, 1, 0), RGB(255, 255, 255));
}

TEST(GdiBlit, TrueColourSourcesCopyOrBecomeTheNearestEntry) {
  True src(3, 1);
  SetPixel(src.dc, 0, 0, EntryColour(40));
  // Entry 41 differs by 1 in green alone, while entry 40 (40, 80, 215) differs by 1 in all three
  // channels.
  SetPixel(src.dc, 1, 0, RGB(41, 81, 214));  // nearest: entry 41 (41, 82, 214)
  SetPixel(src.dc, 2, 0, RGB(1, 2, 3));
  True copy(3, 1);
  EXPECT_TRUE(BitBlt(copy.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(copy.dc, x, 0), GetPixel(src.dc, x, 0));
  Indexed indexed(4, -1);
  EXPECT_TRUE(BitBlt(indexed.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(indexed.At(0, 0, -1), 40);
  EXPECT_EQ(indexed.At(1, 0, -1), 41);
}

TEST(GdiBlit, StretchBltReplicatesAndDropsPixels) {
  Indexed src(4, -2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.At(x, y, -2) = static_cast<BYTE>(10 * y + x);
  // Destination column x takes source column sx + x * scx / cx, rounded down, and rows work alike.
  // For 3 columns from 2 starting at 1 the offsets are 0, 0, 1, giving indexes 11, 11, 12 in row
  // 1. In the last case columns 4 and 5 would need source column 4, which a width of 4 does not
  // have, so they stay untouched.
  struct Case {
    int cx, cy, sx, sy, scx, scy;
    std::vector<std::vector<int>> expected;  // indexes, -1 untouched
  } cases[] = {
      {8, 2, 0, 0, 4, 2, {{0, 0, 1, 1, 2, 2, 3, 3}, {10, 10, 11, 11, 12, 12, 13, 13}}},
      {2, 1, 0, 0, 4, 2, {{0, 2, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}}},
      {3, 2, 1, 1, 2, 1, {{11, 11, 12, -1, -1, -1, -1, -1}, {11, 11, 12, -1, -1, -1, -1, -1}}},
      {6, 2, 2, 0, 3, 1, {{2, 2, 3, 3, -1, -1, -1, -1}, {2, 2, 3, 3, -1, -1, -1, -1}}},  // past the source
  };
  for (const Case& c : cases) {
    Info table = IndexedInfo(8, -2);
    Indexed dest(8, -2, table);
    // 16 bytes are both rows of 8. The source holds no index 99, so a 99 afterwards means the
    // pixel was not written.
    std::memset(dest.bits, 99, 16);
    EXPECT_TRUE(StretchBlt(dest.dc, 0, 0, c.cx, c.cy, src.dc, c.sx, c.sy, c.scx, c.scy, SRCCOPY));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) {
        int want = c.expected[y][x] < 0 ? 99 : c.expected[y][x];
        EXPECT_EQ(dest.At(x, y, -2), want) << c.cx << "x" << c.cy << " at " << x << "," << y;
      }
  }
}

TEST(GdiBlit, BlitsClipToTheDestinationAndAcceptOverlap) {
  Indexed dest(6, -3);
  // Each row holds 6 pixels in a stride of 8, so pixel i goes to byte i % 6 of row i / 6, skipping
  // the padding.
  for (int i = 0; i < 18; ++i) dest.bits[(i / 6) * 8 + i % 6] = static_cast<BYTE>(i);
  // Scroll the picture right by 2 inside one bitmap: reads see the old picture.
  EXPECT_TRUE(BitBlt(dest.dc, 2, 0, 6, 3, dest.dc, 0, 0, SRCCOPY));
  // Copying left to right in place would read pixels already overwritten and give 0, 1, 0, 1, 0, 1
  // instead.
  const int row0[6] = {0, 1, 0, 1, 2, 3};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.At(x, 0, -3), row0[x]);
  EXPECT_EQ(dest.At(5, 2, -3), 15);
  // Off the bitmap and negative sizes.
  Indexed src(2, -2);
  // A rectangle reaching far beyond the bitmap on all sides still succeeds, whereas a negative
  // width, another raster operation or a bad source DC is refused.
  EXPECT_TRUE(StretchBlt(dest.dc, -40, -40, 30000, 30000, src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, -1, 2, src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 2, 2, src.dc, 0, 0, 0x00EE0086));  // not SRCCOPY
  EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 2, 2, 0x7777, 0, 0, SRCCOPY));
}

namespace {

// A 4-bit bottom-up DIB of 8 x 15 whose row r (from the bottom) holds index
// r in every pixel but the first, which holds 15.
struct ToolStrip {
  Info info = IndexedInfo(8, 15, 4);
  BYTE rows[15][4];
  ToolStrip() {
    // r * 0x11 puts r in both 4-bit halves of a byte, so row 3 is filled with 0x33. The high half
    // is the left pixel, so 0xF3 makes the first pixel 15. Eight pixels fill exactly 4 bytes, so
    // rows need no padding.
    for (int r = 0; r < 15; ++r) {
      std::memset(rows[r], r * 0x11, 4);
      rows[r][0] = static_cast<BYTE>(0xF0 | r);
    }
  }
  const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

}  // namespace

TEST(GdiDibits, ToolbarCellsOf16RowsFromA15RowDibLeaveTheTopRowUndrawn) {
  ToolStrip strip;
  True dest(8, 20);
  // The source starts at column 1, so a 15 showing up at the left edge would mean the offset was
  // ignored. The source's lower edge is aligned with the bottom of the 16-row target, so the top
  // target row asks for DIB row 15, which does not exist. The result counts scan lines, not target
  // rows.
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, 1, 2, 6, 16, 1, 0, 0, 15, strip.rows, strip.header(),
                              DIB_RGB_COLORS),
            15);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dest.dc, x, 2), RGB(255, 255, 255)) << x;
  // Row 3 shows DIB row 14 (the top), row 17 DIB row 0 (the bottom).
  for (int k = 1; k < 16; ++k) {
    int dibRow = 15 - k;
    EXPECT_EQ(GetPixel(dest.dc, 1, 2 + k), EntryColour(dibRow)) << k;
    EXPECT_EQ(GetPixel(dest.dc, 6, 2 + k), EntryColour(dibRow)) << k;
    EXPECT_EQ(GetPixel(dest.dc, 7, 2 + k), RGB(255, 255, 255)) << k;
    EXPECT_EQ(GetPixel(dest.dc, 0, 2 + k), RGB(255, 255, 255)) << k;
  }
  EXPECT_EQ(GetPixel(dest.dc, 1, 18), RGB(255, 255, 255));
}

TEST(GdiDibits, OnlyTheSuppliedScanLinesAreDrawn) {
  // A 24-bit bottom-up DIB of 2 x 6; bits hold rows 2..4 only.
  Info info = IndexedInfo(2, 6, 24);
  // Two 24-bit pixels take 6 bytes, padded to 8 per row.
  BYTE band[3][8] = {};
  for (int i = 0; i < 3; ++i) {
    // The grey level encodes the DIB row: rows 2, 3 and 4 become 100, 150 and 200.
    BYTE v = static_cast<BYTE>(50 * (i + 2));
    for (int x = 0; x < 2; ++x) band[i][3 * x] = band[i][3 * x + 1] = band[i][3 * x + 2] = v;
  }
  True dest(2, 6);
  // The start scan of 2 says that band[0] is DIB row 2. Treating it as row 0 would draw the band
  // two rows too low.
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, 0, 0, 2, 6, 0, 0, 2, 3, band,
                              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
            3);
  // Destination row y shows DIB row 5 - y.
  const int shown[6] = {-1, 4, 3, 2, -1, -1};
  for (int y = 0; y < 6; ++y) {
    COLORREF want = shown[y] < 0 ? RGB(255, 255, 255)
                                 : RGB(50 * shown[y], 50 * shown[y], 50 * shown[y]);
    EXPECT_EQ(GetPixel(dest.dc, 1, y), want) << y;
  }
}

TEST(GdiDibits, IndexedDestinationsKeepTheIndexesOfTheirOwnTable) {
  // 8-bit DIB with the destination's own table: indexes carry over.
  Info info = IndexedInfo(4, 2, 8);
  BYTE rows[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};  // bottom row first
  Indexed dest(4, -2);
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, 0, 0, 4, 2, 0, 0, 0, 2, rows,
                              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
            2);
  // The destination is top-down, so its top row receives the second stored row, 5 to 8, and its
  // bottom row receives 1 to 4.
  EXPECT_EQ(dest.At(0, 0, -2), 5);
  EXPECT_EQ(dest.At(3, 1, -2), 4);
  // Refused: unsupported depth, compression, palette-index colours.
  Info mono = IndexedInfo(4, 2, 1);
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, 0, 0, 4, 2, 0, 0, 0, 2, rows,
                              reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS),
            0);
  Info rle = info;
  rle.header.biCompression = BI_RLE8;
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, 0, 0, 4, 2, 0, 0, 0, 2, rows,
                              reinterpret_cast<BITMAPINFO*>(&rle), DIB_RGB_COLORS),
            0);
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, 0, 0, 4, 2, 0, 0, 0, 2, rows,
                              reinterpret_cast<BITMAPINFO*>(&info), 1),
            0);
}

TEST(GdiDibits, StretchDibitsIntoTrueColourHonoursTheClip) {
  Info info = IndexedInfo(2, 1, 8);
  BYTE row[4] = {20, 30, 0, 0};
  True dest(4, 2);
  HDC dc = dest.dc;
  // Unclipped, the stretch would fill columns 0 and 1 with entry 20 and columns 2 and 3 with entry
  // 30, in both rows. The clip, with exclusive right and lower edges, cuts off column 3 and row 1.
  SetDcClip(dc, {0, 0, 3, 1});
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 2, 1, row, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(GetPixel(dc, 1, 0), EntryColour(20));
  EXPECT_EQ(GetPixel(dc, 2, 0), EntryColour(30));
  // Widening the clip first keeps these reads from depending on how GetPixel treats pixels outside
  // it.
  SetDcClip(dc, {0, 0, 4, 2});
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 255, 255));
}

TEST(GdiDibits, HugeDestinationRectanglesAreCutToTheBitmap) {
  Info info = IndexedInfo(2, 1, 8);
  BYTE row[4] = {20, 30, 0, 0};
  True dest(4, 2);
  // The width times the source width of 2 is 2^31, one more than a signed 32-bit int holds, so the
  // scaling needs wider arithmetic. Each source pixel covers 2^29 columns, so the whole visible
  // bitmap shows the first one, entry 20.
  EXPECT_EQ(StretchDIBits(dest.dc, -1, 0, 1 << 30, 1 << 30, 0, 0, 2, 1, row,
                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(GetPixel(dest.dc, 0, 0), EntryColour(20));
  EXPECT_EQ(GetPixel(dest.dc, 3, 1), EntryColour(20));
  // This rectangle ends just left of column 0, so nothing is visible, yet the scan line still
  // counts as handled.
  EXPECT_EQ(SetDIBitsToDevice(dest.dc, -(1 << 30), 0, 1 << 30, 1 << 30, 0, 0, 0, 1, row,
                              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
            1);
}
