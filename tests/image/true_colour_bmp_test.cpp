/*
 * Builds BMP files in memory, reads them into top-first RGB bytes, and turns those into palette
 * images that are checked pixel by pixel against the function that coloured the file. The same
 * colour function serves writer and check, so no stored picture is needed. A second test damages
 * small files in different ways and expects a refusal with the matching reason each time.
 */
#include "true_colour_bmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "test_support.h"

namespace {

uint32_t FewColours(int x, int y) { return (x / 4 + y) % 3 == 0 ? 0x102030 : (x + y) % 2 ? 0xFF8000 : 0x00C0FF; }
// Blue is x * 7, at most 252 for x up to 36, so it does not carry; together with the y step it
// gives all 777 pixels of a 37 by 21 picture their own colour.
uint32_t ManyColours(int x, int y) { return static_cast<uint32_t>(x * 0x030507 + y * 0x0B0D00) & 0xFFFFFF; }

struct Read {
  std::vector<BYTE> rgb;
  LONG width = 0, height = 0;
};

TEST(TrueColourBmp, ReadsBothDepthsRowByRowAndReducesOnlyWhatMustBe) {
  const struct Case {
    const char* what;
    int bits;
    uint32_t (*rgb)(int, int);
    bool reduced;
  } cases[] = {
      {"24 bits, bottom row first, 3 colours", 24, FewColours, false},
      {"32 bits, top row first, 3 colours", 32, FewColours, false},
      {"24 bits, hundreds of colours", 24, ManyColours, true},
  };
  HDC dc = WinGCreateDC();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At 24 bits a row has 37 * 3 = 111 bytes and is padded to 112.
    const test::Bytes file = test::TrueColourBmp(37, 21, c.bits, c.rgb);  // rows padded
    Read r;
    ASSERT_EQ(ReadTrueColourBmp(file.data(), file.size(), &r.rgb, &r.width, &r.height), 1);
    ASSERT_EQ(r.width, 37);
    ASSERT_EQ(r.height, 21);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 37; ++x) {
        const BYTE* p = &r.rgb[(static_cast<size_t>(y) * 37 + x) * 3];
        ASSERT_EQ(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]), c.rgb(x, y)) << x << "," << y;
      }
    DibImage image{};
    // Starts as the opposite of the expected answer, so the check fails if the call leaves it
    // unwritten.
    bool reduced = !c.reduced;
    ASSERT_EQ(TrueColourImage(r.rgb, r.width, r.height, 256, false, dc, &image, &reduced), 1);
    EXPECT_EQ(reduced, c.reduced);
    EXPECT_EQ(image.header.biClrImportant, c.reduced ? 256u : 16u);
    int wrong = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 37; ++x) {
        const RGBQUAD& q = image.colors[image.bits[y * image.stride + x]];
        wrong += static_cast<uint32_t>(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue) != c.rgb(x, y);
      }
    if (c.reduced) {
      // 777 colours cannot fit in 256 entries, so some pixels must differ.
      EXPECT_GT(wrong, 0);
    } else {
      EXPECT_EQ(wrong, 0);
    }
    ReleaseDibImage(&image);
  }
  DeleteDC(dc);
}

TEST(TrueColourBmp, RefusesWhatItCannotRead) {
  const test::Bytes good = test::TrueColourBmp(8, 4, 24, FewColours);
  // Overwrites bytes of a copy, so good stays whole for the next case; numbers are little-endian,
  // as width {0, 1, 0, 0} is 256.
  auto with = [&](size_t at, std::initializer_list<BYTE> bytes) {
    test::Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  test::Bytes oddMasks = test::TrueColourBmp(8, 4, 32, FewColours);
  oddMasks[54] = 0x1F;  // a red mask of 5 bits
  const struct Case {
    const char* what;
    test::Bytes file;
    ImageError reason;
  } cases[] = {
      {"not BMP", test::Bytes(60, 'x'), ImageError::kNotBmp},
      {"16 bits", with(28, {16}), ImageError::kUnsupported},
      {"8 bits", with(28, {8}), ImageError::kUnsupported},
      {"compressed", with(30, {1}), ImageError::kUnsupported},
      {"other bit fields", oddMasks, ImageError::kUnsupported},
      {"width 0", with(18, {0, 0, 0, 0}), ImageError::kBadHeader},
      {"wider than the rows", with(18, {0, 1, 0, 0}), ImageError::kTruncated},
      {"rows past the end", with(10, {0xF0, 0xFF, 0, 0}), ImageError::kTruncated},
      {"rows cut", test::Bytes(good.begin(), good.end() - 1), ImageError::kTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read r;
    ImageError error = ImageError::kNone;
    EXPECT_EQ(ReadTrueColourBmp(c.file.data(), c.file.size(), &r.rgb, &r.width, &r.height, &error), 0);
    EXPECT_EQ(error, c.reason);
  }
}

}  // namespace
