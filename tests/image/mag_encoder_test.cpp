#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dib_image.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "test_support.h"

namespace {

using test::Bytes;

// Reads a little-endian 32-bit value; o + 3 must lie inside b. The top byte is cast first because
// a BYTE promotes to int, where a value of 0x80 or more shifted by 24 would not fit.
uint32_t Le32(const Bytes& b, size_t o) {
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}

class MagEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = WinGCreateDC();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory is named after suite and test, so the tests that count files do not see those
    // saved by another test.
    dir_ = test::ScratchDir(std::string(info->test_suite_name()) + "." + info->name());
  }
  void TearDown() override {
    ReleaseDibImage(&image_);
    DeleteDC(dc_);
  }

  // A new width x height picture with pixel(x, y) from value and colour i
  // (blue, green, red) = (i, 2i, 3i).
  template <typename F>
  void Make(int width, int height, F value) {
    // Make may run many times in one test, so the previous bitmap goes first; on the first call
    // this meets the zeroed image_.
    ReleaseDibImage(&image_);
    ASSERT_NE(CreateDibImage(dc_, &image_, width, height, 0), 0);
    // The casts wrap above 255, so 3 * 86 = 258 is stored as 2. Entries 0 to 15 reach at most 45
    // and stay exact.
    for (int i = 0; i < 256; ++i)
      image_.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(2 * i), static_cast<BYTE>(3 * i), 0};
    image_.header.biClrImportant = 16;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image_.bits[y * image_.stride + x] = static_cast<BYTE>(value(x, y));
  }
  int Save(const std::string& name, ImageError* error = nullptr, const char* comment = "") {
    return SaveMag((dir_ + "/" + name).c_str(), dc_, &image_, kKovaMagIdText, comment, error);
  }
  // Saves and loads back; every pixel and the 16 colours must survive.
  void ExpectRoundTrip(const std::string& what) {
    ImageError error = ImageError::kNone;
    ASSERT_EQ(Save("r.mag", &error), 1) << what << ": " << ImageErrorText(error);
    DibImage back{};
    ASSERT_EQ(LoadMag((dir_ + "/r.mag").c_str(), dc_, &back, &error), 1) << what << ": " << ImageErrorText(error);
    ASSERT_EQ(back.width, image_.width) << what;
    ASSERT_EQ(back.height, image_.height) << what;
    // Rows are compared one at a time over width bytes, each picture with its own stride, so
    // padding at the row ends does not count.
    for (int y = 0; y < image_.height; ++y)
      ASSERT_EQ(std::memcmp(back.bits + y * back.stride, image_.bits + y * image_.stride, image_.width), 0)
          << what << " row " << y;
    // Four bytes cover the whole RGBQUAD, so the reserved byte must match too.
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ(std::memcmp(&back.colors[i], &image_.colors[i], 4), 0) << what << " colour " << i;
    ReleaseDibImage(&back);
  }

  HDC dc_ = 0;
  std::string dir_;
  // Starts zeroed because Make and TearDown release it even if no picture was created, as in a
  // skipped test.
  DibImage image_{};
};

TEST_F(MagEncoderTest, OneColourPictureIsWrittenByteForByte) {
  Make(8, 8, [](int, int) { return 0; });
  ASSERT_EQ(Save("one.mag"), 1);
  Bytes expected(32, ' ');  // the identification text, padded
  std::memcpy(expected.data(), kKovaMagIdText, sizeof kKovaMagIdText - 1);
  expected.push_back(0x1A);  // empty comment
  expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 7, 0});
  for (uint32_t v : {80u, 81u, 2u, 83u, 2u}) test::PutLE32(expected, v);
  for (int i = 0; i < 16; ++i) expected.insert(expected.end(), {BYTE(2 * i), BYTE(3 * i), BYTE(i)});
  expected.insert(expected.end(), {0xC0, 0x01, 0x40, 0x00, 0x00});
  EXPECT_EQ(test::ReadBytes(dir_ + "/one.mag"), expected);
}

TEST(MagUnits, PreferTheFlagOfTheUnitAbove) {
  // Units of 4 equal pixels (value a = 1, b = 2), 4 units per row.
  struct Case {
    std::vector<std::vector<int>> units;  // per row
    Bytes flags, pixels;
  };
  // A flag byte holds two units, the left one in the high nibble; 0 marks a literal, which adds
  // two pixel bytes, so value 1 gives 11 11. In the second case, unit 1 of row 1 matches both its
  // left neighbour and the unit above; the flag above it is 0 and gives no preference, so position
  // 1 wins over 4.
  const Case cases[] = {
      // Row 2, unit 1 keeps position 4 from above although position 1 matches too.
      {{{1, 2}, {1, 2}, {2, 2}}, {0x00, 0x44, 0x04}, {0x11, 0x11, 0x22, 0x22, 0x22, 0x22}},
      // Row 1: unit 2 takes 4 (1 does not match); unit 3 keeps 2 from above, not 4.
      {{{1, 2, 1, 2}, {2, 2, 1, 2}}, {0x00, 0x22, 0x01, 0x42}, {0x11, 0x11, 0x22, 0x22, 0x22, 0x22}},
  };
  for (const Case& c : cases) {
    const int units = static_cast<int>(c.units[0].size());
    const int width = 4 * units, rows = static_cast<int>(c.units.size());
    std::vector<BYTE> src(width * rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) src[y * width + x] = static_cast<BYTE>(c.units[y][x / 4]);
    Bytes flags(c.flags.size(), 0), pixels(64, 0xEE);
    DWORD n = EncodeMagUnits(flags.data(), pixels.data(), src.data(), rows, width, width);
    EXPECT_EQ(flags, c.flags);
    // The return value n counts the pixel bytes written; the rest of the buffer still holds the
    // 0xEE filling.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + n), c.pixels);
  }
}

TEST(MagFlags, PackingCombinesRowsAndSkipsZeroBytes) {
  // Three rows of one flag byte: 44 44 40 combine to 44 00 04 -> flag A 0xA0, flag B 44 04.
  BYTE flags[3] = {0x44, 0x44, 0x40};
  BYTE flagA[1] = {0xEE};
  // The same array is source and flag B output, so packing has to work in place. The result counts
  // the nonzero bytes kept, here 2 of 3.
  EXPECT_EQ(EncodeMagFlags(flags, flagA, flags, 3, 2), 2u);
  EXPECT_EQ(flagA[0], 0xA0);
  EXPECT_EQ(flags[0], 0x44);
  EXPECT_EQ(flags[1], 0x04);
  // Nine flag bytes in one row: a second, partial flag A byte.
  BYTE row[9] = {0, 0, 0, 0, 0, 0, 0, 1, 2};
  BYTE packed[2] = {};
  EXPECT_EQ(EncodeMagFlags(row, packed, row, 1, 18), 2u);
  // Flag A bits run from the most significant down: byte 7 sets 0x01 in the first flag A byte,
  // byte 8 sets 0x80 in the second.
  EXPECT_EQ(packed[0], 0x01);
  EXPECT_EQ(packed[1], 0x80);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[1], 2);
}

TEST_F(MagEncoderTest, OddFlagBIsPaddedWithAZero) {
  // Whatever the picture, bFlgSize is even, pixel data follows it, and an odd
  // number of flag B bytes is followed by one padding byte 0.
  std::mt19937 random(7);
  int odd = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    Make(16, 8, [&](int, int) { return random() % 3 == 0 ? 1 : 0; });
    ASSERT_EQ(Save("odd.mag"), 1);
    Bytes file = test::ReadBytes(dir_ + "/odd.mag");
    // 32 identification bytes plus the 0x1A of an empty comment; the offsets read below are
    // relative to this point.
    const size_t h = 33;
    uint32_t aOff = Le32(file, h + 12), bOff = Le32(file, h + 16), bSize = Le32(file, h + 20);
    uint32_t pOff = Le32(file, h + 24), pSize = Le32(file, h + 28);
    ASSERT_EQ(bSize % 2, 0u);
    ASSERT_EQ(pOff, bOff + bSize);
    ASSERT_EQ(file.size(), h + pOff + pSize);
    uint32_t used = 0;
    // A set bit in flag A stands for one stored flag B byte, so the bit count gives the length
    // before padding. Zero bits add nothing.
    for (uint32_t i = aOff; i < bOff; ++i) used += std::popcount(static_cast<unsigned>(file[h + i]));
    if (used % 2) {
      ++odd;
      EXPECT_EQ(bSize, used + 1);
      EXPECT_EQ(file[h + bOff + used], 0);
      ExpectRoundTrip("odd flag B");
    } else {
      EXPECT_EQ(bSize, used);
    }
  }
  // Without this check the test could pass with the padding branch never entered.
  EXPECT_GT(odd, 0) << "no picture gave an odd flag B";
}

TEST_F(MagEncoderTest, IdTextAndCommentComeBack) {
  Make(64, 8, [](int x, int) { return x / 4 % 16; });
  // The 0x1B lies right beside the 0x1A that ends a comment and must be kept as ordinary text.
  const char comment[] = "最初の行 \x1B comment";
  ASSERT_EQ(SaveMag((dir_ + "/c.mag").c_str(), dc_, &image_, "MAKI02  PC98 >MINE<", comment), 1);
  BYTE header[32];
  char id[33], back[449];
  // The result is the header offset: 32 identification bytes, the comment and its 0x1A.
  EXPECT_EQ(ReadMagHeader((dir_ + "/c.mag").c_str(), header, id, back, 448),
            33 + static_cast<int>(std::strlen(comment)));
  EXPECT_STREQ(id, "MAKI02  PC98 >MINE<             ");
  EXPECT_STREQ(back, comment);

  // An empty comment puts the header at 33 after a 0x1A; a comment beyond the
  // limit is cut to it; an identification without the signature is replaced.
  ASSERT_EQ(SaveMag((dir_ + "/e.mag").c_str(), dc_, &image_, kKovaMagIdText, "", nullptr), 1);
  Bytes file = test::ReadBytes(dir_ + "/e.mag");
  EXPECT_EQ(file[32], 0x1A);
  EXPECT_EQ(file[33], 0x00);
  std::string longComment(600, 'x');
  ASSERT_EQ(SaveMag((dir_ + "/l.mag").c_str(), dc_, &image_, "not a MAG id", longComment.c_str()), 1);
  EXPECT_EQ(ReadMagHeader((dir_ + "/l.mag").c_str(), header, id, back, 448), 33 + 448);
  EXPECT_EQ(std::string(back), std::string(448, 'x'));
  EXPECT_EQ(std::string(id, 17), std::string(kKovaMagIdText));
}

TEST_F(MagEncoderTest, NameKeepsItsCaseAndGetsTheMagExtension) {
  Make(8, 8, [](int x, int y) { return (x + y) % 2; });
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {{"PICTURE.MAG", "PICTURE.MAG"},  // a ".mag" in any case stays as typed
               {"Pic.Mag", "Pic.Mag"},
               {"other.pi", "other.mag"},
               {"Other.PI", "Other.mag"},
               {"NoExt", "NoExt.mag"}};
  for (const Case& c : cases) {
    ASSERT_EQ(SaveMag((dir_ + "/" + c.given).c_str(), dc_, &image_, kKovaMagIdText, "", nullptr), 1)
        << c.given;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + c.written)) << c.given;
  }
  // Only the names written: no lower-case copy, no file under the ".pi" names.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  // The count needs a case-sensitive file system, where other.mag and Other.mag are two files.
  EXPECT_EQ(files, 5);
}

TEST_F(MagEncoderTest, RefusesWhatTheFormatCannotHoldAndWritesNothing) {
  struct Case {
    const char* what;
    int width, height;
    int (*value)(int x, int y);
    ImageError error;
  };
  const Case cases[] = {
      // Stored rows of 4 pixels: the reader takes no row under 8.
      {"256 colours, width 3", 3, 8, [](int x, int) { return x * 40; }, ImageError::kBadWidth},
      // ... nor one the system's images cannot be as wide as.
      {"width 65530, rows of 65536", 65530, 8, [](int, int) { return 0; }, ImageError::kBadWidth},
      {"7 rows", 16, 7, [](int, int) { return 0; }, ImageError::kUnsupported},
      {"65537 rows", 8, 65537, [](int, int) { return 0; }, ImageError::kTooLarge},
  };
  for (const Case& c : cases) {
    Make(c.width, c.height, c.value);
    ImageError error = ImageError::kNone;
    EXPECT_EQ(Save("refused.mag", &error), 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/refused.mag")) << c.what;
  }
  // Exactly 16 colours are fine.
  Make(16, 8, [](int x, int) { return x; });
  ExpectRoundTrip("16 colours");
}

// A width short of whole flag bytes is stored widened, each row continued
// with its last pixel, under a rectangle of the picture's own width; the
// viewer's loader shows the widened span.
TEST_F(MagEncoderTest, AnyWidthIsStoredWidenedUnderARectangleOfItsOwnWidth) {
  struct Case {
    int width;
    bool colors256;
    int span;
  };
  const Case cases[] = {{644, false, 648}, {333, false, 336}, {5, false, 8},
                        {333, true, 336}, {6, true, 8}, {640, false, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.colors256 ? " at 256 colours" : " at 16 colours"));
    Make(c.width, 10, [&](int x, int y) { return (x * 7 + y) % (c.colors256 ? 256 : 16); });
    ImageError error = ImageError::kNone;
    ASSERT_EQ(Save("w.mag", &error), 1) << ImageErrorText(error);
    MagHeader header;
    ASSERT_NE(LoadMagHeader((dir_ + "/w.mag").c_str(), &header, nullptr, nullptr, 0), 0);
    EXPECT_EQ(header.displayLeft, 0);
    EXPECT_EQ(header.displayRight, c.width - 1);
    EXPECT_EQ((header.screenMode & kScreenMode256) != 0, c.colors256);
    DibImage back{};
    ASSERT_EQ(LoadMag((dir_ + "/w.mag").c_str(), dc_, &back, &error), 1) << ImageErrorText(error);
    ASSERT_EQ(back.width, c.span);
    for (int y = 0; y < 10; ++y) {
      const BYTE* row = back.bits + y * back.stride;
      ASSERT_EQ(std::memcmp(row, image_.bits + y * image_.stride, c.width), 0) << "row " << y;
      for (int x = c.width; x < c.span; ++x) ASSERT_EQ(row[x], row[c.width - 1]) << x << ", " << y;
    }
    ReleaseDibImage(&back);
  }
}

TEST_F(MagEncoderTest, FailedWritesAreReportedAndKeepTheOldFile) {
  const std::string target = dir_ + "/keep.mag";
  test::WriteBytes(target, Bytes{'o', 'l', 'd'});
  std::mt19937 random(3);
  Make(320, 200, [&](int, int) { return random() % 16; });
  // Files may not grow beyond 4096 bytes: the save runs into a write error.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  ImageError error = ImageError::kNone;
  int result = Save("keep.mag", &error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, ImageError::kFileTooLarge);  // the cause, named
  EXPECT_EQ(test::ReadBytes(target), (Bytes{'o', 'l', 'd'}));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "a temporary file was left behind";

  // A folder that does not exist cannot take the file.
  EXPECT_EQ(SaveMag((dir_ + "/none/x.mag").c_str(), dc_, &image_, kKovaMagIdText, "", &error), 0);
  EXPECT_EQ(error, ImageError::kCannotOpen);
}

TEST_F(MagEncoderTest, EncodeThenDecodeGivesBackEveryPixel) {
  std::mt19937 random(99);
  struct Content {
    const char* name;
    int (*value)(int x, int y, std::mt19937& r);
  };
  // The functions yield values from 0 to 15 only, which keeps the pictures within 16 colours;
  // dither, for example, gives 10 to 14.
  const Content contents[] = {
      {"noise", [](int, int, std::mt19937& r) { return static_cast<int>(r() % 16); }},
      {"sparse noise", [](int, int, std::mt19937& r) { return r() % 20 ? 3 : static_cast<int>(r() % 16); }},
      {"gradient", [](int x, int y, std::mt19937&) { return (x / 5 + y / 3) % 16; }},
      {"two colours", [](int x, int y, std::mt19937&) { return (x / 3 + y / 2) % 2 ? 15 : 0; }},
      {"one colour", [](int, int, std::mt19937&) { return 9; }},
      {"checker", [](int x, int y, std::mt19937&) { return (x + y) % 2 * 7; }},
      {"stripes", [](int x, int, std::mt19937&) { return x % 13 % 16; }},
      {"dither", [](int x, int y, std::mt19937&) { return (x * 7 + y * 11) % 5 + 10; }},
  };
  // Widths are multiples of 8 and heights at least 8, so none is refused; 8 x 8 is the smallest
  // picture, and odd heights are included.
  const int sizes[][2] = {{8, 8},   {16, 8},   {8, 9},     {24, 17},  {40, 33}, {64, 16},
                          {72, 15}, {8, 100},  {136, 31},  {256, 64}, {640, 8}, {640, 401},
                          {632, 203}, {200, 300}, {1024, 40}};
  for (const auto& size : sizes) {
    for (const Content& c : contents) {
      Make(size[0], size[1], [&](int x, int y) { return c.value(x, y, random); });
      ExpectRoundTrip(std::string(c.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
    }
  }
}

TEST_F(MagEncoderTest, RealPicturesSurviveReencoding) {
  SKIP_WITHOUT_CORPUS();
  for (const char* name : {"ship.mag", "moyo.mag", "nako.mag", "title.mag"}) {
    ImageError error = ImageError::kNone;
    // LoadMag fills image_ directly, without Make, so the picture of the previous pass has to be
    // released here.
    ReleaseDibImage(&image_);
    ASSERT_EQ(LoadMag(test::CorpusFile(name).c_str(), dc_, &image_, &error), 1) << name;
    ExpectRoundTrip(name);
  }
}

}  // namespace
