// Thumbnails: the size that fits, area-averaged scaling, and kovaconv
// --thumbnail as file managers call it.
#include "thumbnail.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>

#include "tool_helpers.h"

namespace {

using tooltest::Png;
using tooltest::ReadRgbPng;

// The longer side is brought down to the box and the other follows, rounded: 480 x 288 in 256
// gives 288 * 256 / 480 = 153.6, so 154. A side never falls to 0: 5000 x 2 would give 0.05 and
// becomes 1.
TEST(Thumbnail, FitsWithinTheBoxKeepingTheAspectNeverEnlarged) {
  struct Case {
    int32_t width, height, size, fitWidth, fitHeight;
  } cases[] = {
      {640, 400, 128, 128, 80}, {400, 640, 128, 80, 128}, {256, 256, 128, 128, 128},
      {480, 288, 256, 256, 154}, {100, 50, 128, 100, 50}, {128, 128, 128, 128, 128},
      {5000, 2, 128, 128, 1},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    FitWithin(c.width, c.height, c.size, &w, &h);
    EXPECT_EQ(w, c.fitWidth) << c.width << "x" << c.height << " in " << c.size;
    EXPECT_EQ(h, c.fitHeight) << c.width << "x" << c.height << " in " << c.size;
  }
}

TEST(Thumbnail, EachPixelIsTheMeanOfWhatItCovers) {
  // Palette: 0 black, 1 white, 2 red, 3 blue.
  KovaImage image{};
  const uint8_t palette[4][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
  std::memcpy(image.palette, palette, sizeof palette);
  struct Case {
    const char* what;
    int32_t width, height;
    std::vector<uint8_t> pixels;
    int32_t toWidth, toHeight;
    std::vector<uint8_t> rgb;
  } cases[] = {
      {"blocks stay pure", 4, 2, {2, 2, 3, 3, 2, 2, 3, 3}, 2, 1, {255, 0, 0, 0, 0, 255}},
      {"a checkerboard greys", 2, 2, {0, 1, 1, 0}, 1, 1, {128, 128, 128}},
      // 3 to 2: the first output pixel is 2/3 of the first source pixel and
      // 1/3 of the second.
      {"thirds", 3, 1, {0, 1, 0}, 2, 1, {85, 85, 85, 85, 85, 85}},
      {"same size copies", 2, 1, {2, 3}, 2, 1, {255, 0, 0, 0, 0, 255}},
  };
  for (Case& c : cases) {
    image.width = c.width;
    image.height = c.height;
    // The pixels are only borrowed from the case's vector, which is why image is not given to
    // kova_image_free.
    image.pixels = c.pixels.data();
    RgbPicture out = ScalePicture(image, c.toWidth, c.toHeight);
    EXPECT_EQ(out.width, c.toWidth) << c.what;
    // Comparing whole vectors also checks the length: 3 bytes a pixel and no padding between rows.
    EXPECT_EQ(out.rgb, c.rgb) << c.what;
  }
}

class ThumbnailProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = test::ScratchDir("thumbnail"); }
  // Arguments reach the program without a shell, so any byte in a file name is passed as it is.
  // The status is -1 when the program could not be started or was ended by a signal.
  tooltest::RunResult Kovaconv(const std::vector<std::string>& args) {
    return tooltest::Run(KOVACONV_PATH, args, dir);
  }
  std::string dir;
};

// The pictures scaled down: the size the entry asks, and every pixel the
// mean of its block of the picture where the scale is a whole number.
TEST_F(ThumbnailProgramTest, WritesThePictureScaledToFit) {
  SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* file;
    // Source pixels per thumbnail pixel along each side. Factor 1 is a picture already smaller
    // than the box, which must come out unscaled.
    int size, width, height, factor;  // factor 0: not a whole number
  } cases[] = {
      {"ship.mag", 128, 128, 80, 5}, {"moyo.mag", 128, 128, 128, 2},
      {"e004.pi", 128, 128, 77, 0},  {"smile.pi", 256, 256, 205, 0},
      {"title.mag", 512, 384, 100, 1}, {"x68k.mki", 320, 320, 200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = dir + "/" + c.file + ".png";
    tooltest::RunResult r = Kovaconv({"--thumbnail", std::to_string(c.size), test::CorpusFile(c.file), out});
    ASSERT_EQ(r.status, 0) << r.err;
    Png png = ReadRgbPng(out);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    // Without a whole factor the blocks would split source pixels, so only the size is checked.
    if (!c.factor) continue;
    test::Bytes bytes = test::ReadBytes(test::CorpusFile(c.file));
    KovaImage image{};
    ASSERT_EQ(kova_decode(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &image, nullptr), 1);
    // Keeps the largest difference, so a bad picture gives one failure rather than one for each
    // sample.
    int worst = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 3; ++k) {
          int sum = 0;
          for (int dy = 0; dy < c.factor; ++dy)
            for (int dx = 0; dx < c.factor; ++dx)
              sum += image.palette[image.pixels[(y * c.factor + dy) * image.width + x * c.factor + dx]][k];
          // Adding n / 2 rounds the mean as ScalePicture does: with factor 2, a sum of 510 gives
          // (510 + 2) / 4 = 128.
          int n = c.factor * c.factor;
          worst = std::max(worst, std::abs((sum + n / 2) / n - png.rgb[(y * c.width + x) * 3 + k]));
        }
    EXPECT_EQ(worst, 0);
    kova_image_free(&image);
  }
}

// A Pi picture of pixels twice as tall as wide fits the box as shown: 64 x
// 32 stored is a 64 x 64 thumbnail, each stored row twice.
TEST_F(ThumbnailProgramTest, APiOfTallPixelsIsScaledAsShown) {
  std::vector<uint8_t> pixels(64 * 32);
  // Each stored row has a single colour, its row number modulo 16, so a row that is doubled, lost
  // or blended shows in any one column.
  for (int i = 0; i < 64 * 32; ++i) pixels[i] = static_cast<uint8_t>(i / 64 % 16);
  KovaImage image{};
  image.width = 64;
  image.height = 32;
  image.colors = 16;
  // Red is 16 times the index, which lets the check below work out the row from the red sample.
  for (int i = 0; i < 16; ++i) image.palette[i][0] = image.palette[i][2] = static_cast<uint8_t>(i * 16);
  image.pixels = pixels.data();
  image.pi_n = 1;
  image.pi_m = 2;
  void* bytes = nullptr;
  size_t size = 0;
  ASSERT_EQ(kova_encode(&image, KOVA_FORMAT_PI, &bytes, &size, nullptr), 1);
  test::WriteBytes(dir + "/tall.pi", test::Bytes(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size));
  // The encoder's buffer belongs to the caller; it has been copied to the file by now.
  kova_free(bytes);
  // The box of 128 is larger than the picture as shown, so the doubled rows come from the pixel
  // shape and not from fitting the box.
  tooltest::RunResult r = Kovaconv({"--thumbnail", "128", dir + "/tall.pi", dir + "/tall.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  Png png = ReadRgbPng(dir + "/tall.png");
  ASSERT_EQ(png.width, 64);
  ASSERT_EQ(png.height, 64);
  int wrong = 0;
  // Row 5 must show stored row 2, red 32; row 35 shows stored row 17, whose index is 1, so red 16.
  for (int y = 0; y < 64; ++y) wrong += png.rgb[(y * 64 + 10) * 3] != y / 2 % 16 * 16;
  EXPECT_EQ(wrong, 0);
}

// A file manager passes any name: no extension, or one that has no
// Shift-JIS form.
TEST_F(ThumbnailProgramTest, ReadsByContentsUnderAnyName) {
  // The second name is UTF-8 for an accented letter and an emoji, and its extension says nothing
  // about the format.
  for (const char* name : {"picture", "caf\xC3\xA9-\xF0\x9F\x98\x80.dat"}) {
    const std::string in = dir + "/" + name;
    // Without overwrite_existing the copy would throw if a file of that name were already there.
    std::filesystem::copy_file(KOVA_SOURCE_DIR "/samples/garden.pi", in,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string out = in + ".png";
    tooltest::RunResult r = Kovaconv({"--thumbnail", "64", in, out});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    Png png = ReadRgbPng(out);
    // A thumbnail that cannot be read comes back as 0 x 0 and fails here too.
    EXPECT_EQ(std::max(png.width, png.height), 64) << name;
  }
}

// Xfce's tumbler makes the output file and holds it open, runs the
// thumbnailer on its name and reads the picture through its own handle once
// the thumbnailer has ended: the picture must be in that file, and a failed
// thumbnail leaves it empty.
TEST_F(ThumbnailProgramTest, TheOutputFileHeldOpenByTheCallerGetsThePicture) {
  // Has the extension and the first two letters of a Pi, but is no picture.
  test::WriteBytes(dir + "/text.pi", test::Bytes{'P', 'i', 'e', 's'});
  struct Case {
    const char* input;
    int status;
  } cases[] = {{KOVA_SOURCE_DIR "/samples/garden.pi", 0}, {KOVA_SOURCE_DIR "/samples/landscape.mag", 0},
               {"text.pi", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string out = dir + "/tumbler-XXXXXX";
    std::string name = out;
    // mkstemp writes the real name over the X's, so it needs the string's own buffer. The
    // descriptor stays open while the program runs.
    int held = mkstemp(name.data());
    ASSERT_GE(held, 0);
    const std::string input = c.input[0] == '/' ? c.input : dir + "/" + c.input;
    tooltest::RunResult r = Kovaconv({"--thumbnail", "128", input, name});
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    // Reading goes through the old descriptor on purpose: had the program put a new file in place
    // under the same name, this one would still be empty.
    ssize_t n;
    while ((n = read(held, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    close(held);
    if (c.status != 0) {
      EXPECT_TRUE(bytes.empty());
      continue;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) << bytes.size() << " bytes";
    EXPECT_EQ(std::max(png.width, png.height), 128u);
    // Only the header was read; without a finish call the reader's memory has to be freed here.
    png_image_free(&png);
  }
}

// Covers both bad input files and bad command lines; each must end with status 1 and its own
// message. Every case has its own output name, so a file left behind tells which one made it.
TEST_F(ThumbnailProgramTest, FailuresLeaveNoFile) {
  test::WriteBytes(dir + "/text.mag", test::Bytes{'h', 'e', 'l', 'l', 'o'});
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--thumbnail", "64", dir + "/text.mag", dir + "/a.png"}, "not a MAG, Pi, MKI or BMP picture"},
      {{"--thumbnail", "64", dir + "/none.mag", dir + "/b.png"}, "cannot open"},
      {{"--thumbnail", "0", dir + "/text.mag", dir + "/c.png"}, "SIZE of 1 to 4096"},
      {{"--thumbnail", "64", dir + "/text.mag"}, "needs SIZE, INPUT and OUTPUT"},
      {{"--thumbnail", "64", "--dither", dir + "/text.mag", dir + "/d.png"}, "no other options"},
  };
  for (const Case& c : cases) {
    tooltest::RunResult r = Kovaconv(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
  // Also looks for names that continue after the extension, such as a.png.tmp, which a partly
  // written output could leave beside the target.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".png."), std::string::npos) << "left over: " << entry.path();
}

}  // namespace
