// The colour reduction: exact pictures stay exact, and reduced pictures stay
// close to their colours. The corpus pictures, their 16 colours spread by
// -2..+2 a channel (mean 1.2 off), come back to 16 colours no farther from
// the spread picture than the picture's own palette is: mean errors of
// 0.52 to 1.15 were measured, own palettes 0.65 to 1.20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "colour_quantiser.h"
#include "mag_decoder.h"
#include "pi_decoder.h"
#include "test_support.h"

namespace {

struct Rgb24 {
  std::vector<uint8_t> rgb;
  int32_t width = 0, height = 0;
  TrueColourPicture Picture() const { return {rgb.data(), 3 * static_cast<ptrdiff_t>(width), width, height}; }
};

// Mean over pixels and channels of |reduced - original|.
double MeanError(const Rgb24& original, const std::vector<uint8_t>& indexes, const uint8_t palette[256][3]) {
  double sum = 0;
  for (size_t i = 0; i < indexes.size(); ++i)
    for (int k = 0; k < 3; ++k) sum += std::abs(palette[indexes[i]][k] - original.rgb[3 * i + k]);
  return sum / (3.0 * indexes.size());
}

// A decoded picture in true colour, each channel moved by -2..+2 after a
// fixed pattern, so that its 16 colours become many.
Rgb24 Spread(const DibImage& image) {
  Rgb24 out;
  out.width = image.width;
  out.height = image.height;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const RGBQUAD& c = image.colors[image.bits[y * image.stride + x]];
      const int shift[3] = {(x * 7 + y * 13) % 5 - 2, (x * 11 + y * 3) % 5 - 2, (x * 5 + y * 17) % 5 - 2};
      const int rgb[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
      for (int k = 0; k < 3; ++k) out.rgb.push_back(static_cast<uint8_t>(std::clamp(rgb[k] + shift[k], 0, 255)));
    }
  return out;
}

TEST(ColourQuantiser, FewColoursAreKeptExactlyInTheOrderTheyAppear) {
  Rgb24 p;
  p.width = 5;
  p.height = 2;
  const uint8_t colours[3][3] = {{10, 20, 30}, {200, 0, 0}, {10, 20, 31}};
  for (int i = 0; i < 10; ++i) {
    const uint8_t* c = colours[(i * 2) % 3];
    p.rgb.insert(p.rgb.end(), c, c + 3);
  }
  EXPECT_EQ(CountTrueColours(p.Picture(), 16), 3);
  EXPECT_EQ(CountTrueColours(p.Picture(), 2), 3) << "counted up to the limit and one more";
  std::vector<uint8_t> indexes(10);
  uint8_t palette[256][3] = {};
  ASSERT_EQ(QuantiseColours(p.Picture(), 16, true, palette, indexes.data(), 5), 3);
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < 3; ++k) ASSERT_EQ(palette[indexes[i]][k], colours[(i * 2) % 3][k]) << i;
  EXPECT_EQ(palette[0][2], 30);  // pixel 0's colour first
  EXPECT_EQ(palette[1][2], 31);
  EXPECT_EQ(palette[2][0], 200);
}

TEST(ColourQuantiser, CorpusPicturesSpreadToManyColoursComeBackClose) {
  if (!std::filesystem::exists(KOVA_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " KOVA_CORPUS_DIR;
  HDC dc = WinGCreateDC();
  for (const char* name : {"ship.mag", "moyo.mag", "nako.mag", "samurai.mag", "title.mag", "e004.pi", "smile.pi"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(KOVA_CORPUS_DIR "/") + name;
    DibImage image{};
    ASSERT_TRUE(std::string(name).ends_with(".pi") ? LoadPi(path.c_str(), dc, &image)
                                                   : LoadMag(path.c_str(), dc, &image));
    const Rgb24 spread = Spread(image);
    // The picture's own indexes and palette against the spread colours.
    uint8_t own[256][3];
    for (int i = 0; i < 256; ++i)
      own[i][0] = image.colors[i].rgbRed, own[i][1] = image.colors[i].rgbGreen, own[i][2] = image.colors[i].rgbBlue;
    std::vector<uint8_t> ownIndexes;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) ownIndexes.push_back(image.bits[y * image.stride + x]);
    const double ownError = MeanError(spread, ownIndexes, own);
    ReleaseDibImage(&image);
    ASSERT_GT(CountTrueColours(spread.Picture(), 256), 16);
    std::vector<uint8_t> indexes(spread.rgb.size() / 3);
    uint8_t palette[256][3] = {};
    for (bool dither : {false, true}) {
      ASSERT_EQ(QuantiseColours(spread.Picture(), 16, dither, palette, indexes.data(), spread.width), 16);
      const double error = MeanError(spread, indexes, palette);
      EXPECT_LE(error, ownError + 0.01) << (dither ? "dithered" : "nearest");
      EXPECT_LT(error, 1.2) << (dither ? "dithered" : "nearest");
    }
  }
  DeleteDC(dc);
}

}  // namespace
