/*
 * Exercises FindContentBox, which shrinks a rectangle until it just encloses the pixels that
 * differ from a blank value. Each test fills a byte buffer row by row, passes the whole picture
 * area as the starting box and compares the four edges that come back. Right and bottom name the
 * last column and row inside the box, so a single pixel gives equal opposite edges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "content_box.h"

namespace {

struct Pixel {
  int x, y;
  BYTE value;
};

struct BoxCase {
  const char* name;
  int width, height, stride;
  std::vector<Pixel> set;  // on a picture of blank (0) pixels
  RECT want;
};

TEST(ContentBox, EnclosesEveryPixelThatIsNotBlank) {
  const BoxCase cases[] = {
      {"all blank keeps the whole area", 7, 5, 8, {}, {0, 0, 6, 4}},
      {"one pixel", 7, 5, 8, {{3, 2, 9}}, {3, 2, 3, 2}},
      {"top-left corner", 7, 5, 8, {{0, 0, 1}}, {0, 0, 0, 0}},
      {"bottom-right corner", 7, 5, 8, {{6, 4, 1}}, {6, 4, 6, 4}},
      {"margins on every side", 10, 6, 12, {{2, 1, 5}, {7, 4, 5}, {4, 3, 255}}, {2, 1, 7, 4}},
      {"a diagonal pair", 10, 6, 12, {{8, 1, 2}, {1, 3, 2}}, {1, 1, 8, 3}},
      {"one full row", 4, 3, 4, {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, {0, 1, 3, 1}},
  };
  for (const BoxCase& c : cases) {
    std::vector<BYTE> bits(size_t(c.stride) * c.height, 0);
    for (const Pixel& p : c.set) bits[size_t(p.y) * c.stride + p.x] = p.value;
    // The starting box uses inclusive edges, so 7 x 5 becomes {0, 0, 6, 4}; the blank case expects
    // exactly this back.
    RECT box = {0, 0, int16_t(c.width - 1), int16_t(c.height - 1)};
    FindContentBox(&box, bits.data(), c.stride, c.width, c.height, 0);
    EXPECT_EQ(box.left, c.want.left) << c.name;
    EXPECT_EQ(box.top, c.want.top) << c.name;
    EXPECT_EQ(box.right, c.want.right) << c.name;
    EXPECT_EQ(box.bottom, c.want.bottom) << c.name;
  }
}

// Row padding carries no meaning: bytes beyond the width never widen the
// box, neither across nor down.
TEST(ContentBox, IgnoresRowPadding) {
  constexpr int kWidth = 5, kHeight = 4, kStride = 8;
  std::vector<BYTE> bits(kStride * kHeight, 0);
  bits[1 * kStride + 2] = 3;
  // Column 6 lies past the width of 5; if it were read, the box would stretch from row 0 to row 3.
  for (int y = 0; y < kHeight; ++y) bits[y * kStride + 6] = 0xAA;  // padding
  RECT box = {0, 0, kWidth - 1, kHeight - 1};
  FindContentBox(&box, bits.data(), kStride, kWidth, kHeight, 0);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 2);
  EXPECT_EQ(box.bottom, 1);
}

// Only the low byte of the blank value counts.
TEST(ContentBox, ComparesTheLowByteOfBlank) {
  std::vector<BYTE> bits(4 * 3, 7);
  bits[1 * 4 + 1] = 2;
  RECT box = {0, 0, 3, 2};
  // The low byte of 0x107 is 7, the fill value, which leaves only the pixel at (1, 1).
  FindContentBox(&box, bits.data(), 4, 4, 3, 0x107);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 1);
  EXPECT_EQ(box.bottom, 1);
}

}  // namespace
