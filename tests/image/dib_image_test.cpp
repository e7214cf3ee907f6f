/*
 * Checks the 8-bit image record and the helpers around it: row rounding, creation and release, the
 * switch of the colour table to a logical palette and back, and two scans for high indexes. A
 * width whose rounding wraps to 0 must also be refused by creation. The two scans run on the same
 * rows and must agree.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "dib_image.h"
#include "large_buffer.h"

TEST(DibImage, RoundRowBytes) {
  EXPECT_EQ(RoundRowBytes(1), 4);
  EXPECT_EQ(RoundRowBytes(4), 4);
  EXPECT_EQ(RoundRowBytes(5), 8);
  EXPECT_EQ(RoundRowBytes(101), 104);
  EXPECT_EQ(RoundRowBytes(65533), 0);  // 16-bit wrap
}

TEST(DibImage, CreateFillsTheRecord) {
  HDC dc = WinGCreateDC();
  DibImage image{};
  ASSERT_NE(CreateDibImage(dc, &image, 101, 50, 0), 0);
  EXPECT_EQ(image.header.biSize, 40u);
  EXPECT_EQ(image.header.biWidth, 104);
  // A negative height means top-down rows, so bits starts with the top row. biWidth holds the
  // padded 104, while width keeps the visible 101.
  EXPECT_EQ(image.header.biHeight, -50);
  EXPECT_EQ(image.header.biBitCount, 8);
  EXPECT_EQ(image.header.biClrImportant, 0u);
  EXPECT_EQ(image.stride, 104);
  EXPECT_EQ(image.width, 101);
  EXPECT_EQ(image.height, 50);
  image.bits[104 * 50 - 1] = 1;  // the whole block is addressable
  ReleaseDibImage(&image);
  EXPECT_EQ(image.bitmap, 0);
  // Sizes the 16-bit row arithmetic cannot hold are refused.
  DibImage wide{};
  EXPECT_EQ(CreateDibImage(dc, &wide, 65533, 8, 0), 0);
  // 70000 cut to 16 bits is 4464, a believable width, so the check has to come before the cut.
  EXPECT_EQ(CreateDibImage(dc, &wide, 70000, 8, 0), 0);
  EXPECT_EQ(CreateDibImage(dc, &wide, 8, 0, 0), 0);
  DeleteDC(dc);
}

TEST(DibImage, ToggleLogPaletteRoundTrip) {
  DibImage image{};
  image.header.biClrImportant = 16;
  for (int i = 0; i < 256; ++i)
    image.colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i + 1), static_cast<BYTE>(i + 2), 0x55};
  LOGPALETTE* pal = ToggleLogPalette(&image, 1);
  EXPECT_EQ(pal->palVersion, 0x300);
  EXPECT_EQ(pal->palNumEntries, 16);
  // RGBQUAD runs blue, green, red, so entry 2 was set to blue 2, green 3, red 4.
  EXPECT_EQ(pal->palPalEntry[2].peRed, 4);
  EXPECT_EQ(pal->palPalEntry[2].peBlue, 2);
  EXPECT_EQ(pal->palPalEntry[2].peFlags, PC_NOCOLLAPSE);
  ToggleLogPalette(&image, 0);
  EXPECT_EQ(image.header.biClrImportant, 16u);
  EXPECT_EQ(image.colors[2].rgbBlue, 2);
  EXPECT_EQ(image.colors[2].rgbRed, 4);
  EXPECT_EQ(image.colors[2].rgbReserved, 0);
  EXPECT_EQ(image.colors[16].rgbReserved, 0x55);  // beyond the count: untouched
}

TEST(DibImage, CountColors) {
  BYTE pixels[] = {3, 3, 7, 20, 99, 99, 99, 99};  // second row: padding only
  // The low word counts the distinct indexes 3, 7 and 20; the high word counts those from 16 up,
  // here just 20.
  EXPECT_EQ(CountColors(pixels, 1, 4, 8), (1u << 16) | 3);
  BYTE rows[] = {1, 2, 200, 200, 2, 1, 200, 200};
  EXPECT_EQ(CountColors(rows, 2, 2, 4), 2u);  // padding columns are not looked at
}

// Rows of 19 pixels (two 8-byte steps and a tail of 3) in a stride of 20,
// the padding byte 255: one pixel set to a value, the others 15.
TEST(DibImage, UsesHighIndexesAnswersAsCountColors) {
  constexpr LONG kWidth = 19, kStride = 20, kRows = 3;
  struct Case {
    LONG row, column;
    BYTE value;
    bool high;
  } cases[] = {
      {0, 0, 15, false}, {0, 0, 16, true},  {0, 7, 0x80, true}, {1, 8, 16, true},
      {2, 16, 17, true}, {2, 18, 255, true}, {2, 18, 1, false},
  };
  for (const Case& c : cases) {
    BYTE rows[kRows * kStride];
    std::memset(rows, 15, sizeof rows);
    // A scan that took in column 19 would find 255 and answer true even for the two cases
    // expecting false.
    for (LONG y = 0; y < kRows; ++y) rows[y * kStride + kWidth] = 255;
    rows[c.row * kStride + c.column] = c.value;
    EXPECT_EQ(UsesHighIndexes(rows, kRows, kWidth, kStride), c.high) << c.row << "," << c.column;
    EXPECT_EQ(HIWORD(CountColors(rows, kRows, kWidth, kStride)) != 0, c.high);
  }
}
