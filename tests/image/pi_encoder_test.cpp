#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dib_image.h"
#include "pi_decoder.h"
#include "pi_encoder.h"
#include "test_support.h"

namespace {

using test::Bytes;

const std::string kZeros32(32, '0');
constexpr size_t kStreamStart = 4 + 14 + 48;  // without a comment

// The bits of bytes from offset on, as '0' / '1'.
std::string BitsFrom(const Bytes& bytes, size_t offset) {
  std::string out;
  for (size_t i = offset; i < bytes.size(); ++i)
    for (int b = 7; b >= 0; --b) out += (bytes[i] >> b & 1) ? '1' : '0';
  return out;
}

// The bits, blanks removed, filled with zeros to whole bytes.
std::string Padded(std::string bits) {
  std::erase(bits, ' ');
  bits.resize((bits.size() + 7) / 8 * 8, '0');
  return bits;
}

class PiEncoder : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = WinGCreateDC();
    dir_ = test::ScratchDir("pi_encoder");
    path_ = dir_ + "/out.pi";
  }
  void TearDown() override {
    ReleaseDibImage(&image_);
    ReleaseDibImage(&loaded_);
    DeleteDC(dc_);
  }
  // A width x height image, pixel(x, y) in every column of the rounded rows.
  void Make(int width, int height, const std::function<int(int, int)>& pixel) {
    ReleaseDibImage(&image_);
    for (int i = 0; i < 16; ++i) {
      image_.colors[i].rgbRed = BYTE(3 * i);
      image_.colors[i].rgbGreen = BYTE(2 * i);
      image_.colors[i].rgbBlue = BYTE(i);
    }
    ASSERT_NE(CreateDibImage(dc_, &image_, width, height, 0), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < image_.stride; ++x) image_.bits[y * image_.stride + x] = BYTE(pixel(x, y));
  }
  int Save(const char* comment = nullptr) {
    error_ = ImageError::kNone;
    return SavePi(&comment, image_.bits, &image_, path_.c_str(), &error_);
  }
  // Saves, loads back and compares every pixel of the whole rows.
  void RoundTrip() {
    ASSERT_EQ(Save(), 1) << ImageErrorText(error_);
    ReleaseDibImage(&loaded_);
    ImageError error = ImageError::kNone;
    ASSERT_EQ(LoadPi(path_.c_str(), dc_, &loaded_, &error), 1) << ImageErrorText(error);
    ASSERT_EQ(loaded_.width, image_.stride);
    ASSERT_EQ(loaded_.height, image_.height);
    for (int y = 0; y < image_.height; ++y)
      ASSERT_EQ(std::memcmp(loaded_.bits + y * loaded_.stride, image_.bits + y * image_.stride,
                            image_.stride),
                0)
          << "row " << y;
  }

  HDC dc_ = 0;
  std::string dir_, path_;
  DibImage image_{}, loaded_{};
  ImageError error_ = ImageError::kNone;
};

TEST_F(PiEncoder, FileLayout) {
  Make(638, 3, [](int x, int y) { return (x / 7 + y) % 16; });
  ASSERT_EQ(Save(), 1);
  Bytes file = test::ReadBytes(path_);
  const Bytes head = {'P', 'i', 0x1A, 0x00, 0, 0, 0, 4, 'K', 'o', 'v', 'a', 0, 0, 0x02, 0x80, 0, 3};
  ASSERT_GT(file.size(), kStreamStart);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + head.size()), head);  // 638 is written as 640
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(file[18 + 3 * i], 3 * i);
    EXPECT_EQ(file[19 + 3 * i], 2 * i);
    EXPECT_EQ(file[20 + 3 * i], i);
  }
  PiHeader h{};
  ASSERT_EQ(ReadPiHeader(path_.c_str(), &h), 1);
  EXPECT_EQ(h.Width, 640);
  EXPECT_EQ(h.Height, 3);
  EXPECT_EQ(h.DataOffset, 18);
  // A null comment pointer means no comment as well.
  ASSERT_EQ(SavePi(nullptr, image_.bits, &image_, path_.c_str()), 1);
  EXPECT_EQ(test::ReadBytes(path_), file);
}

TEST_F(PiEncoder, CommentReadsBack) {
  Make(8, 2, [](int x, int) { return x; });
  ASSERT_EQ(Save("User:作者\r\nmemo \x1A line"), 1);
  char author[20], memo[449];
  ReadPiComment(path_.c_str(), author, memo, 448);
  EXPECT_EQ(std::string(author), " 作者");
  EXPECT_EQ(std::string(memo), "memo  line");  // a 0x1A would have ended the comment
  ASSERT_NO_FATAL_FAILURE(RoundTrip());
}

// Uniform pictures of colour 0: the two colour codes (list 0, index 0), then
// one copy of position 0 over the whole picture and the 32 zero bits.
TEST_F(PiEncoder, LengthCodes) {
  const struct {
    LONG width, height;  // any width: the record is made by hand
    const char* length;
  } cases[] = {
      {2, 1, "0"}, {4, 1, "100"}, {2, 3, "101"}, {4, 2, "11000"}, {2, 7, "11011"},
      {16, 16, "1111111 0000000"},
      {3, 3, "11001"},  // odd: the last pixel is written twice, 5 pairs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    DibImage record{};
    record.header.biWidth = c.width;
    record.header.biHeight = -c.height;
    record.width = c.width;
    std::vector<BYTE> bits(static_cast<size_t>(c.width * c.height), 0);
    ASSERT_EQ(SavePi(nullptr, bits.data(), &record, path_.c_str(), &error_), 1);
    Bytes file = test::ReadBytes(path_);
    EXPECT_EQ(BitsFrom(file, kStreamStart), Padded(std::string("10 10 00 ") + c.length + kZeros32));
    ImageError error = ImageError::kNone;
    ASSERT_EQ(LoadPi(path_.c_str(), dc_, &loaded_, &error), 1) << ImageErrorText(error);
    EXPECT_EQ(loaded_.height, c.height);
    ReleaseDibImage(&loaded_);
  }
}

TEST_F(PiEncoder, ChoiceOfCopiesAndRuns) {
  const struct {
    const char* name;
    LONG width, height;
    std::vector<BYTE> pixels;
    std::string stream;
  } cases[] = {
      // 1 (list 0, index 15), 2 (list 1, index 15); positions 0, 1 and 2 all
      // agree for the whole picture: the lowest wins.
      {"ties go to the lower position", 4, 2, {1, 2, 1, 2, 1, 2, 1, 2},
       "011111 011111 00 11000"},
      // Position 0 (1 pair); at 3, 4 no other position agrees: a run opened
      // by the code of position 0, 3 (list 2, index 15), 4 (list 3, index
      // 15), ended by the picture's end without an end bit.
      {"run at the end", 4, 1, {1, 2, 3, 4}, "011111 011111 00 0 00 011111 011111"},
      // Pairs B A B A A A with B = (1, 2), A = (0, 0), 12 wide:
      //   position 0 (1 pair); run "00": 0 (list 2, index 2), 0 (list 0,
      //   index 1); bit 0 and position 1, which ties with 2 (1 pair);
      //   position 0 (1 pair); now position 0 would agree for 2 pairs but is
      //   excluded and no other agrees: run "00": 0, 0 (list 0, index 0);
      //   bit 0 and position 0 (1 pair), allowed again after the run.
      {"the last position is excluded", 12, 1, {1, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0},
       "011111 011111 00 0 00 000 11 0 01 0 00 0 00 10 10 0 00 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibImage record{};
    record.header.biWidth = c.width;
    record.header.biHeight = -c.height;
    record.width = c.width;
    ASSERT_EQ(SavePi(nullptr, c.pixels.data(), &record, path_.c_str(), &error_), 1);
    EXPECT_EQ(BitsFrom(test::ReadBytes(path_), kStreamStart), Padded(c.stream + kZeros32));
    ImageError error = ImageError::kNone;
    ASSERT_EQ(LoadPi(path_.c_str(), dc_, &loaded_, &error), 1) << ImageErrorText(error);
    for (size_t i = 0; i < c.pixels.size(); ++i) EXPECT_EQ(loaded_.bits[i], c.pixels[i]) << i;
    ReleaseDibImage(&loaded_);
  }
}

TEST_F(PiEncoder, RoundTrips) {
  std::mt19937 random(7);
  std::vector<BYTE> noise(1 << 20);
  for (BYTE& v : noise) v = BYTE(random() % 16);
  const struct {
    const char* name;
    int width, height;
    std::function<int(int, int)> pixel;
  } cases[] = {
      {"noise", 97, 61, [&](int x, int y) { return noise[(y * 100 + x) % noise.size()]; }},
      {"sparse noise", 640, 400, [&](int x, int y) { return noise[y * 640 + x] < 2 ? noise[x] : 3; }},
      {"two colours", 123, 45, [&](int x, int y) { return noise[y * 128 + x] & 1 ? 9 : 14; }},
      {"gradient", 638, 200, [](int x, int y) { return (x + y) * 16 / 839; }},
      {"dither", 256, 64, [](int x, int y) { return ((x ^ y) & 1) * 15; }},
      {"vertical stripes", 33, 17, [](int x, int) { return x % 16; }},
      {"horizontal stripes", 16, 33, [](int, int y) { return (y / 3) % 16; }},
      {"diagonal", 100, 100, [](int x, int y) { return (x - y) & 15; }},
      {"uniform", 640, 400, [](int, int) { return 6; }},
      {"one pixel", 1, 1, [](int, int) { return 11; }},
      {"one row", 999, 1, [&](int x, int) { return noise[x / 3]; }},
      {"one column", 1, 300, [&](int, int y) { return noise[y]; }},
      {"blocks", 77, 91, [](int x, int y) { return ((x / 8) * 3 + (y / 5)) % 16; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.width, c.height, c.pixel);
    ASSERT_NO_FATAL_FAILURE(RoundTrip());
  }
  // Widths that are not a multiple of four, from hand-made records.
  for (LONG width : {2, 3, 5, 7, 9}) {
    for (LONG height : {1, 2, 3, 8}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      DibImage record{};
      record.header.biWidth = width;
      record.header.biHeight = -height;
      record.width = width;
      ASSERT_EQ(SavePi(nullptr, noise.data(), &record, path_.c_str(), &error_), 1);
      ImageError error = ImageError::kNone;
      ASSERT_EQ(LoadPi(path_.c_str(), dc_, &loaded_, &error), 1) << ImageErrorText(error);
      for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
          ASSERT_EQ(loaded_.bits[y * loaded_.stride + x], noise[y * width + x]);
      ReleaseDibImage(&loaded_);
    }
  }
}

TEST_F(PiEncoder, RealPicturesRoundTrip) {
  SKIP_WITHOUT_CORPUS();
  for (const char* name : {"e004.pi", "smile.pi"}) {
    SCOPED_TRACE(name);
    ReleaseDibImage(&image_);
    ImageError error = ImageError::kNone;
    ASSERT_EQ(LoadPi(test::CorpusFile(name).c_str(), dc_, &image_, &error), 1);
    ASSERT_NO_FATAL_FAILURE(RoundTrip());
    EXPECT_EQ(std::memcmp(loaded_.colors, image_.colors, 16 * sizeof(RGBQUAD)), 0);
  }
}

TEST_F(PiEncoder, RefusesBeforeCreatingTheFile) {
  test::WriteBytes(path_, {'o', 'l', 'd'});
  std::vector<BYTE> bits(64, 0);
  const struct {
    const char* name;
    LONG biWidth, biHeight, width;
    int badPixel;  // index set to 16, or -1
    ImageError error;
  } cases[] = {
      {"pixel 16", 8, -8, 8, 13, ImageError::kTooManyColors},
      {"pixel 16 in the last column", 8, -8, 8, 63, ImageError::kTooManyColors},
      {"width above 65535", 65536, -1, 65536, -1, ImageError::kTooLarge},
      {"height above 65535", 4, -65536, 4, -1, ImageError::kTooLarge},
      {"too many pixels", 65532, -2048, 65532, -1, ImageError::kTooLarge},
      {"width 0", 0, -4, 0, -1, ImageError::kBadHeader},
      {"height 0", 4, 0, 4, -1, ImageError::kBadHeader},
      {"width 1", 1, -4, 1, -1, ImageError::kBadWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibImage record{};
    record.header.biWidth = c.biWidth;
    record.header.biHeight = c.biHeight;
    record.width = c.width;
    std::fill(bits.begin(), bits.end(), 0);
    if (c.badPixel >= 0) bits[c.badPixel] = 16;
    EXPECT_EQ(SavePi(nullptr, bits.data(), &record, path_.c_str(), &error_), 0);
    EXPECT_EQ(error_, c.error) << ImageErrorText(error_);
    EXPECT_EQ(test::ReadBytes(path_), Bytes({'o', 'l', 'd'}));
  }
  // Padding columns carry no meaning: a high value there is written as 0.
  Make(6, 2, [](int x, int) { return x < 6 ? x : 200; });
  ASSERT_EQ(Save(), 1) << ImageErrorText(error_);
  ASSERT_EQ(LoadPi(path_.c_str(), dc_, &loaded_, &error_), 1);
  EXPECT_EQ(loaded_.bits[5], 5);
  EXPECT_EQ(loaded_.bits[6], 0);
  EXPECT_EQ(loaded_.bits[7], 0);
}

TEST_F(PiEncoder, ReportsFailedWrites) {
  Make(640, 400, [](int x, int y) { return (x * 7 + y * 13 + x * y) % 16; });
  const char* missing = "/nonexistent-dir/out.pi";
  EXPECT_EQ(SavePi(nullptr, image_.bits, &image_, missing, &error_), 0);
  EXPECT_EQ(error_, ImageError::kCannotOpen);

  // A file size limit makes the stream's write fall short; the file that
  // was there stays as it was.
  test::WriteBytes(path_, {'o', 'l', 'd'});
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error_, ImageError::kFileTooLarge);  // the cause, named
  EXPECT_EQ(test::ReadBytes(path_), Bytes({'o', 'l', 'd'}));
}

}  // namespace
