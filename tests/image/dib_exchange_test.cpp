#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "brisa.h"
#include "bmp_decoder.h"
#include "dib_exchange.h"
#include "test_support.h"

namespace {

// A packed DIB: 40-byte header, table entries i -> (i, 2i, 3i), rows as given.
test::Bytes PackedDib(LONG width, LONG height, WORD bits, DWORD clrUsed, const test::Bytes& rows,
                      DWORD compression = BI_RGB, WORD planes = 1) {
  test::Bytes b;
  test::PutLE32(b, 40);
  test::PutLE32(b, static_cast<uint32_t>(width));
  test::PutLE32(b, static_cast<uint32_t>(height));
  test::PutLE16(b, planes);
  test::PutLE16(b, bits);
  test::PutLE32(b, compression);
  for (int i = 0; i < 3; ++i) test::PutLE32(b, 0);  // biSizeImage, resolution
  test::PutLE32(b, clrUsed);
  test::PutLE32(b, 0);
  // A count of 0 stands for the full table, 16 entries for 4 bits and 256 for 8; above 8 bits
  // there is none.
  DWORD entries = clrUsed ? clrUsed : (bits <= 8 ? 1u << bits : 0);
  for (DWORD i = 0; i < entries; ++i) {
    b.push_back(static_cast<uint8_t>(i));
    b.push_back(static_cast<uint8_t>(2 * i));
    b.push_back(static_cast<uint8_t>(3 * i));
    b.push_back(0);
  }
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

class DibExchange : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = WinGCreateDC(); }
  void TearDown() override {
    // The image goes before the device context it was created with.
    ReleaseDibImage(&image_);
    DeleteDC(dc_);
  }
  int Convert(const test::Bytes& dib, ImageError* error = nullptr) {
    HGLOBAL h = test::GlobalBlock(dib);
    int r = DibImageFromPackedDib(h, dc_, &image_, error);
    // The block is freed before a test looks at the result, so the image must own its pixels and
    // colours.
    GlobalFree(h);
    return r;
  }
  // Rows lie stride bytes apart, which can be more than the width: 101 pixels take 104.
  BYTE Pixel(int x, int y) const { return image_.bits[y * image_.stride + x]; }

  HDC dc_ = 0;
  DibImage image_{};
};

}  // namespace

TEST_F(DibExchange, FourBitBottomUpBecomesTopDownIndexes) {
  // 101 x 50, 4 bits: rows of 52 bytes; row r (from the bottom) holds value r % 16.
  test::Bytes rows;
  // 101 pixels of 4 bits fill 51 bytes, rounded up to 52. Multiplying by 0x11 puts the value in
  // both nibbles, so 3 becomes 0x33.
  for (int r = 0; r < 50; ++r)
    for (int i = 0; i < 52; ++i) rows.push_back(static_cast<uint8_t>((r % 16) * 0x11));
  ASSERT_EQ(Convert(PackedDib(101, 50, 4, 0, rows)), 1);
  EXPECT_EQ(image_.width, 101);
  EXPECT_EQ(image_.height, 50);
  EXPECT_EQ(image_.stride, 104);
  EXPECT_EQ(image_.header.biClrUsed, 256u);
  EXPECT_EQ(image_.header.biClrImportant, 16u);
  EXPECT_EQ(Pixel(0, 0), 49 % 16);  // top row = last row in the file
  EXPECT_EQ(Pixel(100, 49), 0);
  EXPECT_EQ(image_.colors[5].rgbGreen, 10);
  EXPECT_EQ(image_.colors[16].rgbRed, 0xE0);  // beyond the table: light grey
  EXPECT_EQ(image_.colors[16].rgbReserved, 0xE0);
}

TEST_F(DibExchange, EightBitColourCountAndShortTable) {
  test::Bytes low = {1, 2, 15, 0, 3, 4, 5, 0};  // 3 x 2, rows of 4
  ASSERT_EQ(Convert(PackedDib(3, 2, 8, 0, low)), 1);
  // The highest index is 15, so a count of 16 is enough. The 200 below raises it to 256, though
  // the picture uses only a handful of colours.
  EXPECT_EQ(image_.header.biClrImportant, 16u);
  ReleaseDibImage(&image_);
  test::Bytes high = {1, 200, 15, 0, 3, 4, 5, 0};
  ASSERT_EQ(Convert(PackedDib(3, 2, 8, 0, high)), 1);
  EXPECT_EQ(image_.header.biClrImportant, 256u);
  ReleaseDibImage(&image_);
  // 236 table entries: the rows follow the 236th.
  test::Bytes rows = {235, 7, 0, 0};
  // The pixels start at 40 + 236 * 4 = 984; a reader that assumed 256 entries would look for them
  // at 1064.
  ASSERT_EQ(Convert(PackedDib(2, 1, 8, 236, rows)), 1);
  EXPECT_EQ(Pixel(0, 0), 235);
  EXPECT_EQ(Pixel(1, 0), 7);
  EXPECT_EQ(image_.colors[235].rgbBlue, 235);
  EXPECT_EQ(image_.colors[236].rgbBlue, 0xE0);
}

// Pixels come out in order, first nibble first; an index past a short
// table becomes 0.
TEST_F(DibExchange, IndexesInOrderAndPastTheTableZero) {
  struct Case {
    LONG width;
    int bits;
    DWORD tableSize;  // 0: the whole table
    test::Bytes row;
    std::vector<int> pixels;
  } cases[] = {
      {5, 4, 0, {0x12, 0x34, 0x50, 0}, {1, 2, 3, 4, 5}},
      {3, 4, 4, {0x15, 0x30, 0, 0}, {1, 0, 3}},
      {3, 8, 236, {235, 240, 7, 0}, {235, 0, 7}},
      {3, 8, 0, {255, 0, 128, 0}, {255, 0, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, table " << c.tableSize);
    ASSERT_EQ(Convert(PackedDib(c.width, 1, c.bits, c.tableSize, c.row)), 1);
    for (LONG x = 0; x < c.width; ++x) EXPECT_EQ(Pixel(x, 0), c.pixels[x]) << x;
    ReleaseDibImage(&image_);
  }
}

TEST_F(DibExchange, DuplicateColoursKeepTheirIndexes) {
  test::Bytes dib = PackedDib(4, 1, 8, 4, {0, 1, 2, 3});
  // All four entries the same colour.
  for (int i = 0; i < 4; ++i) std::memset(&dib[40 + 4 * i], 9, 3);
  ASSERT_EQ(Convert(dib), 1);
  // Matching pixels to the table by colour would turn all four into one index.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, 0), x);
}

TEST_F(DibExchange, TopDownRleAndCoreHeader) {
  // Top-down 8-bit: the first row in memory is the top row.
  ASSERT_EQ(Convert(PackedDib(2, -2, 8, 0, {1, 1, 0, 0, 2, 2, 0, 0})), 1);
  EXPECT_EQ(Pixel(0, 0), 1);
  EXPECT_EQ(Pixel(0, 1), 2);
  ReleaseDibImage(&image_);
  // RLE8, 4 x 2: bottom row "5 5 5 5", top row literal 1 2 3 then end.
  test::Bytes rle8 = {4, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
  ASSERT_EQ(Convert(PackedDib(4, 2, 8, 0, rle8, BI_RLE8)), 1);
  EXPECT_EQ(Pixel(0, 1), 5);
  EXPECT_EQ(Pixel(3, 1), 5);
  EXPECT_EQ(Pixel(2, 0), 3);
  EXPECT_EQ(Pixel(3, 0), 0);  // left out by the stream
  ReleaseDibImage(&image_);
  // RLE4, 5 x 1: a run of nibbles 1,2,1 then a delta past the end, a run
  // longer than the row (cut), and no end mark.
  test::Bytes rle4 = {3, 0x12, 7, 0x34};
  ASSERT_EQ(Convert(PackedDib(5, 1, 4, 0, rle4, BI_RLE4)), 1);
  EXPECT_EQ(Pixel(0, 0), 1);
  EXPECT_EQ(Pixel(1, 0), 2);
  EXPECT_EQ(Pixel(2, 0), 1);
  EXPECT_EQ(Pixel(3, 0), 3);
  EXPECT_EQ(Pixel(4, 0), 4);
  ReleaseDibImage(&image_);
  // Runs and literals far past a row's end are dropped whole, and the next
  // row starts at its left again: RLE8, 3 x 2, a run of 200 and a literal
  // of 5 past the end of the bottom row, a literal of 4 cut in the top row.
  test::Bytes cut8 = {200, 7, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 0, 4, 8, 9, 6, 4, 0, 1};
  ASSERT_EQ(Convert(PackedDib(3, 2, 8, 0, cut8, BI_RLE8)), 1);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(x, 1), 7);
  EXPECT_EQ(Pixel(0, 0), 8);
  EXPECT_EQ(Pixel(1, 0), 9);
  EXPECT_EQ(Pixel(2, 0), 6);
  ReleaseDibImage(&image_);
  // RLE4, 3 x 1: a literal of 4 nibbles from pixel 1, cut after 2.
  test::Bytes cut4 = {1, 0x50, 0, 4, 0x12, 0x34, 0, 1};
  ASSERT_EQ(Convert(PackedDib(3, 1, 4, 0, cut4, BI_RLE4)), 1);
  EXPECT_EQ(Pixel(0, 0), 5);
  EXPECT_EQ(Pixel(1, 0), 1);
  EXPECT_EQ(Pixel(2, 0), 2);
  ReleaseDibImage(&image_);
  // 12-byte core header with RGBTRIPLE entries.
  test::Bytes core;
  test::PutLE32(core, 12);
  test::PutLE16(core, 2);
  test::PutLE16(core, 1);
  test::PutLE16(core, 1);
  test::PutLE16(core, 4);
  for (int i = 0; i < 16; ++i) core.insert(core.end(), {static_cast<uint8_t>(i), 0, 0});
  core.insert(core.end(), {0xF3, 0, 0, 0});
  ASSERT_EQ(Convert(core), 1);
  EXPECT_EQ(Pixel(0, 0), 15);
  EXPECT_EQ(Pixel(1, 0), 3);
  EXPECT_EQ(image_.colors[15].rgbBlue, 15);
}

TEST_F(DibExchange, RefusesWhatItCannotRead) {
  // The exact error is part of each case, so that the kinds of refusal stay apart: 4 x 3 pixels
  // with only 4 bytes of rows are truncated, while 300 entries for 8 bits are a bad header.
  struct Case {
    const char* what;
    test::Bytes dib;
    ImageError error;
  } cases[] = {
      {"1 bit", PackedDib(8, 1, 1, 0, {0, 0, 0, 0}), ImageError::kUnsupported},
      {"24 bits", PackedDib(1, 1, 24, 0, {0, 0, 0, 0}), ImageError::kUnsupported},
      {"2 planes", PackedDib(2, 1, 4, 0, {0, 0, 0, 0}, BI_RGB, 2), ImageError::kUnsupported},
      {"bitfields", PackedDib(2, 1, 8, 0, {0, 0, 0, 0}, 3), ImageError::kUnsupported},
      {"RLE4 on 8 bits", PackedDib(2, 1, 8, 0, {0, 1}, BI_RLE4), ImageError::kUnsupported},
      {"rows missing", PackedDib(4, 3, 8, 0, {1, 2, 3, 4}), ImageError::kTruncated},
      {"table missing", [] {
         test::Bytes d = PackedDib(2, 1, 8, 0, {});
         // 40 header bytes and 1024 of table are due; 100 bytes end the table after 15 entries.
         d.resize(100);
         return d;
       }(), ImageError::kTruncated},
      {"zero width", PackedDib(0, 1, 8, 0, {}), ImageError::kBadHeader},
      {"too wide", PackedDib(40000, 1, 8, 0, {}), ImageError::kBadHeader},
      {"too many entries", PackedDib(1, 1, 8, 300, {0, 0, 0, 0}), ImageError::kBadHeader},
      {"header size lies", [] {
         test::Bytes d = PackedDib(1, 1, 8, 0, {0, 0, 0, 0});
         // The two low bytes of the header size turn 40 into 65535, far more than the block holds.
         d[0] = 0xFF;
         d[1] = 0xFF;
         return d;
       }(), ImageError::kNotBmp},
      {"tiny", {1, 2, 3}, ImageError::kNotBmp},
  };
  for (Case& c : cases) {
    image_.colors[0].rgbRed = 0x77;
    ImageError error = ImageError::kNone;
    EXPECT_EQ(Convert(c.dib, &error), 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(image_.bitmap, 0) << c.what;
    EXPECT_EQ(image_.colors[0].rgbRed, 0x77) << c.what;  // untouched on refusal
  }
}

TEST_F(DibExchange, ClipboardDibLayoutAndRoundTrip) {
  ASSERT_NE(CreateDibImage(dc_, &image_, 640, 400, 0), 0);
  image_.header.biClrImportant = 256;
  // Three different formulas, so that swapped channels would show.
  for (int i = 0; i < 256; ++i)
    image_.colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i ^ 0x55), static_cast<BYTE>(255 - i), 0};
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) image_.bits[y * image_.stride + x] = static_cast<BYTE>(x * 7 + y * 3);
  // The corners are inclusive: 639 and 399 name the last column and row. The size is 40 + 1024 +
  // 640 * 400 = 257064 bytes.
  HGLOBAL whole = BuildClipboardDib(&image_, 0, 0, 639, 399);
  ASSERT_NE(whole, 0);
  EXPECT_EQ(GlobalSize(whole), 257064u);
  auto* p = static_cast<const BYTE*>(GlobalLock(whole));
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  EXPECT_EQ(h.biWidth, 640);
  EXPECT_EQ(h.biHeight, 400);
  EXPECT_EQ(h.biClrImportant, 256u);
  EXPECT_EQ(p[1064], image_.bits[399 * image_.stride]);  // bottom row first
  GlobalUnlock(whole);
  // Paste it back: same pixels, same colours.
  DibImage back{};
  ASSERT_EQ(DibImageFromPackedDib(whole, dc_, &back), 1);
  for (int i = 0; i < 256; ++i) {  // the reserved bytes are not part of a colour
    EXPECT_EQ(back.colors[i].rgbBlue, image_.colors[i].rgbBlue);
    EXPECT_EQ(back.colors[i].rgbGreen, image_.colors[i].rgbGreen);
    EXPECT_EQ(back.colors[i].rgbRed, image_.colors[i].rgbRed);
  }
  // Rows 0, 37, 74 and so on to 370 stand for the whole picture.
  for (int y = 0; y < 400; y += 37)
    EXPECT_EQ(std::memcmp(back.bits + y * back.stride, image_.bits + y * image_.stride, 640), 0);
  ReleaseDibImage(&back);
  GlobalFree(whole);
  // A 3-pixel-wide rectangle: rows of 4 bytes, the fourth 0.
  HGLOBAL narrow = BuildClipboardDib(&image_, 10, 20, 12, 21);
  ASSERT_NE(narrow, 0);
  // Columns 10 to 12 are 3 pixels, rounded up to 4 bytes, and rows 20 to 21 make two such rows:
  // 1072 bytes in all.
  EXPECT_EQ(GlobalSize(narrow), 4u * 2 + 1064);
  p = static_cast<const BYTE*>(GlobalLock(narrow));
  // Row 21 is the lower of the two and so comes first.
  EXPECT_EQ(p[1064], image_.bits[21 * image_.stride + 10]);
  EXPECT_EQ(p[1064 + 3], 0);
  GlobalUnlock(narrow);
  GlobalFree(narrow);
  EXPECT_EQ(BuildClipboardDib(&image_, 0, 0, 640, 10), 0);  // outside the image
}

TEST_F(DibExchange, LoadBmpFileReadsAFile) {
  std::string dir = test::ScratchDir("load_bmp");
  test::Bytes dib = PackedDib(2, 1, 8, 0, {9, 8, 0, 0});
  test::Bytes file = {'B', 'M'};
  test::PutLE32(file, static_cast<uint32_t>(14 + dib.size()));
  test::PutLE32(file, 0);
  // Offset of the pixels: file header, info header and 256 table entries, 1078 bytes.
  test::PutLE32(file, 14 + 40 + 1024);
  file.insert(file.end(), dib.begin(), dib.end());
  test::WriteBytes(dir + "/Pict.BMP", file);
  // The file is stored as Pict.BMP, so opening it depends on a lookup that ignores case.
  ASSERT_EQ(LoadBmpFile((dir + "/pict.bmp").c_str(), dc_, &image_), 1);
  EXPECT_EQ(Pixel(0, 0), 9);
  ImageError error = ImageError::kNone;
  // A second record, since image_ still holds the picture just loaded and TearDown has to release
  // that one.
  DibImage none{};
  EXPECT_EQ(LoadBmpFile((dir + "/none.bmp").c_str(), dc_, &none, &error), 0);
  EXPECT_EQ(error, ImageError::kCannotOpen);
}
