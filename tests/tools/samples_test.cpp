// The bundled sample pictures: kovasamples still draws them byte for byte,
// and each loads as the picture it is meant to be.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert.h"
#include "image_loader.h"
#include "mag_decoder.h"
#include "pi_decoder.h"
#include "tool_helpers.h"

namespace {

namespace fs = std::filesystem;

// These tests treat the sample pictures in the source tree as fixed data. One runs the generator
// into a scratch directory and compares the result with the tree, one decodes each listed picture
// by two routes and checks size and colours, and one reads the texts stored in or beside them. The
// samples are read in place and never written.
const std::string kSamples = std::string(KOVA_SOURCE_DIR) + "/samples";

TEST(SamplesTest, GeneratorReproducesTheBundledFiles) {
  std::string dir = test::ScratchDir("samples-generated");
  tooltest::RunResult r = tooltest::Run(KOVASAMPLES_PATH, {dir}, test::ScratchDir("samples-run"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> bundled, generated;
  for (const auto& e : fs::directory_iterator(kSamples))
    if (e.path().filename() != "README.md") bundled.push_back(e.path().filename());
  for (const auto& e : fs::directory_iterator(dir)) generated.push_back(e.path().filename());
  // Directory iteration has no defined order, so both lists are sorted before they are compared.
  std::sort(bundled.begin(), bundled.end());
  std::sort(generated.begin(), generated.end());
  // A fatal check: the loop below opens each name in both directories and needs the same names in
  // both.
  ASSERT_EQ(generated, bundled);
  for (const std::string& name : bundled)
    EXPECT_TRUE(test::ReadBytes(dir + "/" + name) == test::ReadBytes(kSamples + "/" + name))
        << name;
}

TEST(SamplesTest, EverySampleLoadsAsDescribed) {
  tooltest::Dc dc;
  struct Case {
    const char* name;
    int width, height, colors;
  } cases[] = {
      {"landscape.mag", 640, 400, 16}, {"balloon.mag", 96, 100, 16}, {"retro200.mag", 640, 400, 16},
      {"spectrum.mag", 320, 240, 256}, {"moon.mag", 320, 200, 16},   {"garden.pi", 400, 300, 16},
      {"tiles4.bmp", 160, 120, 16},    {"glow8.bmp", 256, 160, 256},
  };
  for (const Case& c : cases) {
    std::string path = kSamples + "/" + c.name;
    DibImage image{};
    ImageError error = ImageError::kNone;
    ASSERT_TRUE(LoadImageByExtension(path.c_str(), dc.dc, &image, &error))
        << c.name << ": " << ImageErrorText(error);
    ReleaseDibImage(&image);
    Picture picture;
    std::string reason;
    ASSERT_TRUE(ReadPicture(path.c_str(), dc.dc, &picture, &reason)) << c.name << reason;
    EXPECT_EQ(picture.image.width, c.width) << c.name;
    EXPECT_EQ(picture.image.height, c.height) << c.name;
    EXPECT_EQ(picture.colorCount, c.colors) << c.name;
    // This picture has 200 distinct lines at most: each even row must equal the row below it,
    // compared over 640 one-byte pixels.
    if (std::string(c.name) == "retro200.mag") {
      for (int y = 0; y < picture.image.height; y += 2) {
        ASSERT_EQ(0, std::memcmp(picture.image.bits + y * picture.image.stride,
                                 picture.image.bits + (y + 1) * picture.image.stride, 640));
      }
    }
    ReleasePicture(&picture);
  }
}

TEST(SamplesTest, SamplesCarryTheirTexts) {
  MagHeader h{};
  char idText[34], comment[513];
  ASSERT_TRUE(LoadMagHeader((kSamples + "/landscape.mag").c_str(), &h, idText, comment, 512));
  // The prefix is 13 bytes and the four CP932 characters take 8, which gives the 21 compared.
  EXPECT_EQ(std::string(idText).substr(0, 21), "MAKI02  KOVA " + std::string("小波太郎"));
  EXPECT_GT(std::strlen(comment), 10u);
  ASSERT_TRUE(LoadMagHeader((kSamples + "/balloon.mag").c_str(), &h, nullptr, nullptr, 0));
  // The edges are inclusive: 191 - 96 + 1 = 96 columns and 139 - 40 + 1 = 100 rows, the size
  // expected of balloon.mag above.
  EXPECT_EQ(h.displayLeft, 96);
  EXPECT_EQ(h.displayTop, 40);
  EXPECT_EQ(h.displayRight, 191);
  EXPECT_EQ(h.displayBottom, 139);
  char author[20], memo[449];
  ReadPiComment((kSamples + "/garden.pi").c_str(), author, memo, 448);
  EXPECT_EQ(author, " " + std::string("花子"));
  EXPECT_GT(std::strlen(memo), 4u);
  std::string document, utf8;
  test::Bytes bytes = test::ReadBytes(kSamples + "/moon.txt");
  document.assign(bytes.begin(), bytes.end());
  EXPECT_TRUE(host::Utf8FromCp932(document, utf8));
  EXPECT_NE(document.find("月夜"), std::string::npos);
}

}  // namespace
