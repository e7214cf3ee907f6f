#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <vector>

#include "smooth_enlarge.h"

// Band pixels compare and print as colours; found by lookup from gtest and
// the standard library, so they live beside RGBQUAD.
static bool operator==(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
         a.rgbReserved == b.rgbReserved;
}
static std::ostream& operator<<(std::ostream& os, const RGBQUAD& c) {
  return os << "rgb(" << int(c.rgbRed) << "," << int(c.rgbGreen) << "," << int(c.rgbBlue) << ")";
}

namespace {

struct StepCase {
  int n, m;
  std::vector<BYTE> table;
};

TEST(SmoothStepTable, InsertsWhereTheScaledIndexStepsByTwo) {
  const StepCase cases[] = {
      {2, 3, {1, 0}},          {3, 5, {1, 1, 0}},          {3, 4, {0, 1, 0}},
      {4, 4, {0, 0, 0, 0}},    {5, 7, {0, 1, 0, 1, 0}},    {1, 1, {0}},
  };
  for (const StepCase& c : cases) {
    std::vector<BYTE> table(c.n, 0xEE);
    BuildStepTable(table.data(), c.n, c.m);
    EXPECT_EQ(table, c.table) << c.n << " -> " << c.m;
  }
}

TEST(SmoothStepTable, SpreadsExactlyTheMissingSamples) {
  for (int n = 2; n <= 64; ++n) {
    for (int m = n; m <= 2 * n - 1; ++m) {
      std::vector<BYTE> table(n);
      BuildStepTable(table.data(), n, m);
      ASSERT_EQ(std::accumulate(table.begin(), table.end(), 0), m - n) << n << " -> " << m;
      ASSERT_EQ(table[n - 1], 0);
    }
  }
  std::vector<BYTE> wide(640);
  BuildStepTable(wide.data(), 640, 1024);
  EXPECT_EQ(std::accumulate(wide.begin(), wide.end(), 0), 384);
}

TEST(SmoothFits, NeedsEnlargementBothWaysWithinTheWorkBlock) {
  struct Case {
    int bw, bh, dw, dh, fits;
  } cases[] = {
      {2, 2, 3, 3, 1},        {640, 400, 1024, 640, 1}, {640, 400, 640, 640, 0},
      {640, 400, 1024, 400, 0}, {640, 400, 1280, 640, 0}, {1, 2, 1, 3, 0},
      {4096, 2, 8000, 3, 1},  {4097, 2, 8000, 3, 0},    {2, 12288, 3, 20000, 1},
      {2, 12289, 3, 20000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SmoothEnlargeFits(c.bw, c.bh, c.dw, c.dh), c.fits)
        << c.bw << "x" << c.bh << " -> " << c.dw << "x" << c.dh;
}

// A zeroed work block and the bands it produces, stacked bottom-up into one
// top-down picture of 24-bit pixels.
class SmoothBands : public ::testing::Test {
 protected:
  // Runs the enlargement; each band's row count is kept.
  std::vector<RGBQUAD> Enlarge(const SmoothPicture& picture) {
    std::vector<BYTE> block(kSmoothBlockBytes, 0);
    EXPECT_TRUE(BeginSmoothEnlarge(block.data(), picture));
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, picture.dw);
    EXPECT_EQ(header->biBitCount, 24);
    const size_t rowBytes = (3 * picture.dw + 3) / 4 * 4;
    std::vector<RGBQUAD> out(size_t(picture.dw) * picture.dh);
    int fromBottom = 0;
    for (int rows; (rows = NextSmoothBand(block.data())) != 0;) {
      EXPECT_EQ(header->biHeight, rows);
      bands.push_back(rows);
      for (int k = 0; k < rows; ++k, ++fromBottom) {
        EXPECT_LT(fromBottom, picture.dh);
        if (fromBottom >= picture.dh) return out;
        const BYTE* row = block.data() + kSmoothBandOffset + k * rowBytes;
        for (int x = 0; x < picture.dw; ++x)
          out[size_t(picture.dh - 1 - fromBottom) * picture.dw + x] = {row[3 * x], row[3 * x + 1],
                                                                        row[3 * x + 2], 0};
      }
    }
    EXPECT_EQ(fromBottom, picture.dh);
    return out;
  }
  std::vector<int> bands;
};

RGBQUAD Rgb(BYTE r, BYTE g, BYTE b) { return {b, g, r, 0}; }

// A 3 x 2 box at (1, 1) of a 5 x 4 picture (stride 8), enlarged to 5 x 3:
// one column after each of the first two, one row between the two. Values
// worked out by hand; the surrounding pixels (colour 7) must not show.
TEST_F(SmoothBands, AveragesInsertedColumnsRowsAndCentres) {
  RGBQUAD colors[16] = {};
  colors[1] = Rgb(10, 20, 31);
  colors[2] = Rgb(101, 0, 255);
  colors[3] = Rgb(7, 200, 64);
  colors[4] = Rgb(255, 255, 255);
  colors[5] = Rgb(0, 33, 1);
  colors[6] = Rgb(50, 51, 52);
  colors[7] = Rgb(9, 9, 9);
  const BYTE bits[4 * 8] = {
      7, 7, 7, 7, 7, 0, 0, 0,  //
      7, 4, 5, 6, 7, 0, 0, 0,  // top row of the box
      7, 1, 2, 3, 7, 0, 0, 0,  // bottom row of the box
      7, 7, 7, 7, 7, 0, 0, 0,
  };
  std::vector<RGBQUAD> out = Enlarge({bits, 8, 1, 1, 3, 2, colors, 5, 3});
  const std::vector<RGBQUAD> expected = {
      // top: source row 4 5 6 with averages between
      colors[4], Rgb(127, 144, 128), colors[5], Rgb(25, 42, 26), colors[6],
      // inserted row: vertical averages and four-colour centres
      Rgb(132, 137, 143), Rgb(91, 77, 135), Rgb(50, 16, 128), Rgb(39, 71, 93), Rgb(28, 125, 58),
      // bottom: source row 1 2 3
      colors[1], Rgb(55, 10, 143), colors[2], Rgb(54, 100, 159), colors[3],
  };
  EXPECT_EQ(out, expected);
  EXPECT_EQ(bands, std::vector<int>{3});
}

// Rows too wide for more than nine in a band: the bands stack up from the
// bottom, each ending after the row pair that reaches eight rows.
TEST_F(SmoothBands, SplitsIntoBandsFromTheBottomUp) {
  constexpr int kBw = 1100, kBh = 20, kDw = 2199, kDh = 39;  // rows of 6600 bytes: 9 a band
  RGBQUAD colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = Rgb(BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 3));
  std::vector<BYTE> bits(size_t(kBw) * kBh);
  for (int y = 0; y < kBh; ++y)
    for (int x = 0; x < kBw; ++x) bits[size_t(y) * kBw + x] = BYTE(y % 16);
  std::vector<RGBQUAD> out = Enlarge({bits.data(), kBw, 0, 0, kBw, kBh, colors, kDw, kDh});
  EXPECT_EQ(bands, (std::vector<int>{8, 8, 8, 8, 7}));
  for (int row = 0; row < kDh; ++row) {
    // Output row 2k shows source row k; odd rows average two neighbours.
    const int a = (row / 2) % 16, b = ((row + 1) / 2) % 16;
    const RGBQUAD want = Rgb(BYTE((colors[a].rgbRed + colors[b].rgbRed) / 2),
                             BYTE((colors[a].rgbGreen + colors[b].rgbGreen) / 2),
                             BYTE((colors[a].rgbBlue + colors[b].rgbBlue) / 2));
    for (int x : {0, 1, kDw / 2, kDw - 1}) ASSERT_EQ(out[size_t(row) * kDw + x], want) << row;
  }
}

TEST_F(SmoothBands, RefusesSizesTheBlockCannotHold) {
  std::vector<BYTE> block(kSmoothBlockBytes, 0);
  RGBQUAD colors[16] = {};
  std::vector<BYTE> bits(5000 * 2);
  EXPECT_FALSE(
      BeginSmoothEnlarge(block.data(), {bits.data(), 5000, 0, 0, 5000, 2, colors, 9000, 3}));
  EXPECT_FALSE(BeginSmoothEnlarge(block.data(), {bits.data(), 5000, 0, 0, 4, 2, colors, 4, 3}));
}

}  // namespace
