// The one check of BMP files and packed DIBs that every bitmap reader uses:
// what it accepts, where it places table and rows, and the fault of each
// damaged or unreadable header.
#include "dib_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A BMP file of a w x h picture of bits per pixel with entries colours and
// its rows right after the table; change edits the headers before the rows
// are laid out.
struct BmpFile {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  // Sets only how many 4-byte colours Build writes. It is independent of info.biClrUsed, so a case
  // can declare a table that the file does not hold.
  int entries = 16;
  size_t cutRows = 0;  // bytes taken off the end
  // Takes the sizes from the headers as they stand after a case's change, so a new depth or height
  // also changes how many row bytes follow. bfOffBits does not move anything here: the rows stay
  // right behind the table whatever it says.
  Bytes Build() const {
    Bytes out(sizeof file + sizeof info);
    BITMAPFILEHEADER f = file;
    // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
    // units, 8 bytes a row and 48 for six rows. The absolute height keeps a top-down picture, with
    // its negative biHeight, at the same size.
    const size_t rows = (static_cast<size_t>(std::abs(info.biWidth)) * info.biBitCount + 31) / 32 * 4 *
                        static_cast<size_t>(std::abs(info.biHeight));
    std::memcpy(out.data(), &f, sizeof f);
    std::memcpy(out.data() + sizeof f, &info, sizeof info);
    // The sum is unsigned, so cutRows must not exceed the table and row bytes together. Table and
    // rows share one filler byte, as only the layout is checked.
    out.resize(out.size() + 4 * static_cast<size_t>(entries) + rows - cutRows, 0x11);
    return out;
  }
};

// The accepted file that the cases damage: 14 + 40 header bytes, 64 of table and 48 of rows, 166
// in all. biClrUsed stays 0, which at 4 bits means the full 16 colours.
BmpFile Good() {
  BmpFile b;
  b.file.bfType = 0x4D42;
  b.file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 16 * 4;
  b.info.biSize = sizeof(BITMAPINFOHEADER);
  b.info.biWidth = 10;
  b.info.biHeight = 6;
  b.info.biPlanes = 1;
  b.info.biBitCount = 4;
  return b;
}

// Fields not given here keep their defaults, under which the cases below expect RLE to be refused.
constexpr DibRules kIndexed{DibDepth(4) | DibDepth(8)};

TEST(DibLayout, AGoodFileIsPlacedFromItsHeaders) {
  const Bytes bytes = Good().Build();
  DibLayout d;
  ASSERT_EQ(CheckBmpFile(bytes.data(), bytes.size(), kIndexed, &d), DibFault::kNone);
  EXPECT_EQ(d.width, 10);
  EXPECT_EQ(d.height, 6);
  EXPECT_FALSE(d.topDown);
  EXPECT_EQ(d.tableEntries, 16);
  EXPECT_EQ(d.headerOffset, 14u);
  EXPECT_EQ(d.tableOffset, 54u);
  EXPECT_EQ(d.bitsOffset, 118u);
  EXPECT_EQ(d.rowBytes, 8u);
  EXPECT_EQ(d.bitsBytes, 48u);
  // The same DIB without its file header: rows right after the table.
  ASSERT_EQ(CheckPackedDib(bytes.data() + 14, bytes.size() - 14, kIndexed, &d), DibFault::kNone);
  // Offsets count from the start of the buffer passed in, so both are 14 less than in the file.
  EXPECT_EQ(d.tableOffset, 40u);
  EXPECT_EQ(d.bitsOffset, 104u);
}

// Some rows break more than one rule and so fix which fault wins. 257 colours would also run past
// the 166 bytes, yet the answer is kBadHeader; 200 colours end at 54 + 800 = 854 and give
// kTruncated. For 32768 rows, cutRows takes off all but 48 row bytes, keeping the buffer small.
TEST(DibLayout, EachFaultIsNamed) {
  const struct {
    const char* what;
    std::function<void(BmpFile&)> change;
    DibRules rules;
    DibFault fault;
  } cases[] = {
      {"not BM", [](BmpFile& b) { b.file.bfType = 0x4D41; }, kIndexed, DibFault::kNotDib},
      {"header of 39 bytes", [](BmpFile& b) { b.info.biSize = 39; }, kIndexed, DibFault::kNotDib},
      {"header past the end", [](BmpFile& b) { b.info.biSize = 4000; }, kIndexed, DibFault::kNotDib},
      {"two planes", [](BmpFile& b) { b.info.biPlanes = 2; }, kIndexed, DibFault::kUnsupported},
      {"a depth not read", [](BmpFile& b) { b.info.biBitCount = 1; }, kIndexed, DibFault::kUnsupported},
      {"RLE not read", [](BmpFile& b) { b.info.biCompression = BI_RLE4; }, kIndexed, DibFault::kUnsupported},
      {"RLE8 at 4 bits", [](BmpFile& b) { b.info.biCompression = BI_RLE8; }, {kIndexed.depths, true},
       DibFault::kUnsupported},
      {"RLE top-down", [](BmpFile& b) { b.info.biCompression = BI_RLE4; b.info.biHeight = -6; },
       {kIndexed.depths, true}, DibFault::kBadHeader},
      {"no width", [](BmpFile& b) { b.info.biWidth = 0; }, kIndexed, DibFault::kBadHeader},
      {"32768 rows", [](BmpFile& b) { b.info.biHeight = 32768; b.cutRows = 8 * 32768 - 48; }, kIndexed,
       DibFault::kBadHeader},
      {"257 colours", [](BmpFile& b) { b.info.biClrUsed = 257; }, kIndexed, DibFault::kBadHeader},
      {"table cut", [](BmpFile& b) { b.info.biClrUsed = 200; }, kIndexed, DibFault::kTruncated},
      {"rows inside the table", [](BmpFile& b) { b.file.bfOffBits = 100; }, kIndexed, DibFault::kBadHeader},
      {"rows past the end", [](BmpFile& b) { b.file.bfOffBits = 4000; }, kIndexed, DibFault::kTruncated},
      {"rows cut", [](BmpFile& b) { b.cutRows = 1; }, kIndexed, DibFault::kTruncated},
      {"top-down", [](BmpFile& b) { b.info.biHeight = -6; }, kIndexed, DibFault::kNone},
      {"an RLE stream is not sized", [](BmpFile& b) { b.info.biCompression = BI_RLE4; b.cutRows = 40; },
       {kIndexed.depths, true}, DibFault::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh file for each case, so no change carries over into the next.
    BmpFile b = Good();
    c.change(b);
    const Bytes bytes = b.Build();
    DibLayout d;
    EXPECT_EQ(CheckBmpFile(bytes.data(), bytes.size(), c.rules, &d), c.fault);
  }
  DibLayout d;
  // With no bytes at all, the answer must come from the size, before any header is read.
  EXPECT_EQ(CheckBmpFile(nullptr, 0, kIndexed, &d), DibFault::kNotDib);
}

TEST(DibLayout, TheCoreHeaderOnlyWhereItIsRead) {
  // A 12-byte header, two 3-byte colours and two rows of 3 one-bit pixels, each padded to 4 bytes:
  // 26 bytes, with the rows at 12 + 6 = 18.
  Bytes core(12 + 3 * 2 + 4 * 2, 0);
  const BITMAPCOREHEADER h{12, 3, 2, 1, 1};
  std::memcpy(core.data(), &h, sizeof h);
  DibLayout d;
  // Depth 1 is allowed here, so the refusal comes from the header's kind alone.
  EXPECT_EQ(CheckPackedDib(core.data(), core.size(), {DibDepth(1)}, &d), DibFault::kNotDib);
  ASSERT_EQ(CheckPackedDib(core.data(), core.size(), {DibDepth(1), false, true}, &d), DibFault::kNone);
  EXPECT_EQ(d.entryBytes, 3);
  EXPECT_EQ(d.tableEntries, 2);
  EXPECT_EQ(d.bitsOffset, 18u);
  // 25 bytes leave the last row one byte short.
  core.pop_back();
  EXPECT_EQ(CheckPackedDib(core.data(), core.size(), {DibDepth(1), false, true}, &d), DibFault::kTruncated);
}

}  // namespace
