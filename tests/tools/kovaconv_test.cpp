// The kovaconv program: its command line, exit status and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "image_loader.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "tool_helpers.h"

namespace {

class KovaconvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::ScratchDir(std::string("kovaconv-") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(const std::string& name) { return dir + "/" + name; }
  tooltest::RunResult Kovaconv(const std::vector<std::string>& args) {
    return tooltest::Run(KOVACONV_PATH, args, dir);
  }
  void WriteMag(const std::string& name, int width) {
    tooltest::Dc dc;
    DibImage image{};
    ASSERT_TRUE(tooltest::MakeImage(dc.dc, width, 24, tooltest::Pattern, &image));
    ASSERT_TRUE(SaveMag(Path(name).c_str(), dc.dc, &image, "MAKI02  KOVA >謎<", ""));
    ReleaseDibImage(&image);
  }
  int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  std::string dir;
};

TEST_F(KovaconvTest, ConvertsAndComesBackThroughPng) {
  WriteMag("a.mag", 48);
  tooltest::RunResult r = Kovaconv({Path("a.mag"), Path("b.PNG")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = Kovaconv({Path("b.PNG"), Path("c.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadBytes(Path("c.mag")), test::ReadBytes(Path("a.mag")));
}

TEST_F(KovaconvTest, FailuresSayWhichFileAndWhy) {
  WriteMag("a.mag", 48);
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the one line on stderr
  } cases[] = {
      {{Path("none.mag"), Path("x.png")}, Path("none.mag") + ": "},
      {{Path("a.mag"), Path("x.gif")},
       Path("a.mag") + " -> " + Path("x.gif") + ": unknown file extension"},
      {{Path("a.mag"), Path("no/such/dir/x.png")}, "write failed"},
      {{"--comment", "x", Path("a.mag"), Path("x.png")},
       "BMP and PNG files hold no author or comment"},
      {{Path("a.mag"), Path("\xF0\x9F\x98\x80.png")}, "has no Shift-JIS (CP932) form"},
      {{Path("a.mag")}, "give INPUT and OUTPUT"},
      {{"--bogus", Path("a.mag"), Path("x.png")}, "unknown option --bogus"},
      {{"--jobs", "2", Path("a.mag"), Path("x.png")}, "--jobs goes with -o"},
      {{"--jobs", "0", "-o", dir, Path("a.mag")}, "--jobs needs a number"},
      {{"--jobs", "2x", "-o", dir, Path("a.mag")}, "--jobs needs a number"},
  };
  for (const Case& c : cases) {
    tooltest::RunResult r = Kovaconv(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("kovaconv: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.png")));
}

TEST_F(KovaconvTest, AnOutputPathNamesExactlyOneFile) {
  WriteMag("nako.mag", 48);
  test::WriteBytes(Path("keep.png"), {'k', 'e', 'e', 'p'});  // must stay as it is
  std::filesystem::create_directories(Path("case/Sub"));
  WriteMag("case/Sub/keep.mag", 32);
  const test::Bytes keepMag = test::ReadBytes(Path("case/Sub/keep.mag"));
  struct Case {
    std::string output;
    int status;
  } cases[] = {
      {"KEEP.png", 0},           // beside keep.png, a file of its own
      {"OUT.MAG", 0},            // the extension as typed, not out.mag
      {"case/sub/Keep.mag", 1},  // no folder "sub": refused, never written into "Sub"
      {"case/Sub/Keep.mag", 0},
  };
  for (const Case& c : cases) {
    tooltest::RunResult r = Kovaconv({Path("nako.mag"), Path(c.output)});
    EXPECT_EQ(r.status, c.status) << c.output << ": " << r.err;
    EXPECT_EQ(std::filesystem::exists(Path(c.output)), c.status == 0) << c.output;
  }
  EXPECT_EQ(test::ReadBytes(Path("keep.png")), (test::Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(test::ReadBytes(Path("case/Sub/keep.mag")), keepMag);
  EXPECT_FALSE(std::filesystem::exists(Path("out.mag")));
  EXPECT_FALSE(std::filesystem::exists(Path("case/sub")));
  EXPECT_EQ(test::ReadBytes(Path("OUT.MAG")), test::ReadBytes(Path("nako.mag")));

  // Inputs whose names differ in case only give outputs that do too.
  WriteMag("Nako.mag", 32);
  std::filesystem::create_directory(Path("both"));
  tooltest::RunResult r = Kovaconv({"-o", Path("both"), Path("nako.mag"), Path("Nako.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("both/nako.png")));
  EXPECT_TRUE(std::filesystem::exists(Path("both/Nako.png")));
}

TEST_F(KovaconvTest, BatchConvertsIntoAFolderKeepingBaseNames) {
  WriteMag("one.mag", 48);
  WriteMag("Two.mag", 32);
  test::WriteBytes(Path("bad.mag"), {'n', 'o'});
  std::filesystem::create_directory(Path("out"));
  tooltest::RunResult r = Kovaconv({"-o", Path("out"), "-t", "PI", Path("one.mag"), Path("bad.mag"),
                                    Path("Two.mag"), Path("one.mag")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err), 2) << r.err;  // the bad file and the repeated name, no progress
  EXPECT_NE(r.err.find(Path("bad.mag") + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("an earlier INPUT already gave"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("out/one.PI")));
  EXPECT_TRUE(std::filesystem::exists(Path("out/Two.PI")));
  EXPECT_FALSE(std::filesystem::exists(Path("out/bad.PI")));

  r = Kovaconv({"-o", Path("out"), Path("one.mag"), Path("Two.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("out/one.png")));
  EXPECT_TRUE(std::filesystem::exists(Path("out/Two.png")));
  EXPECT_EQ(Kovaconv({"-o", Path("missing"), Path("one.mag")}).status, 1);
}

// Several files at a time: the same files as one at a time, and each
// failure reported on its own line while the other files are converted.
TEST_F(KovaconvTest, BatchJobsGiveTheSameFilesAsOneAtATime) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 12; ++i) {
    const std::string name = test::Numbered("p", i, ".mag");
    WriteMag(name, 8 * (i + 1));
    inputs.push_back(Path(name));
  }
  test::WriteBytes(Path("bad1.mag"), {'n', 'o'});
  test::WriteBytes(Path("bad2.mag"), {});
  inputs.insert(inputs.begin() + 3, Path("bad1.mag"));
  inputs.push_back(Path("bad2.mag"));
  for (const char* jobs : {"1", "4"}) {
    std::filesystem::create_directory(Path(std::string("out") + jobs));
    std::vector<std::string> args = {"--jobs", jobs, "-o", Path(std::string("out") + jobs)};
    args.insert(args.end(), inputs.begin(), inputs.end());
    tooltest::RunResult r = Kovaconv(args);
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_NE(r.err.find(Path("bad1.mag") + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Path("bad2.mag") + ": "), std::string::npos) << r.err;
  }
  for (int i = 0; i < 12; ++i) {
    const std::string name = test::Numbered("p", i, ".png");
    const test::Bytes one = test::ReadBytes(Path("out1/" + name));
    EXPECT_FALSE(one.empty()) << name;
    EXPECT_EQ(test::ReadBytes(Path("out4/" + name)), one) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("out4")), {}), 12);
}

TEST_F(KovaconvTest, InfoPrintsTheHeaderInUtf8) {
  WriteMag("a.mag", 48);
  tooltest::RunResult r = Kovaconv({"--info", Path("a.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& line :
       {tooltest::Utf8(u8"FileName : A.MAG\n"), tooltest::Utf8(u8"●サイズ 48 x 24  16色\n"),
        tooltest::Utf8(u8"●作者   KOVA >謎<\n"), tooltest::Utf8(u8"●ＭＡＧヘッダー\n"),
        tooltest::Utf8(u8"Display      000,000 - 047,023\n"),
        tooltest::Utf8(u8"●パレット(R,G,B)\n")})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
  r = Kovaconv({"--info", Path("a.mag"), Path("missing.pi")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("FileName : A.MAG"), std::string::npos);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
}

// A 48 x 24 picture of n colours: colour i is (i * 5, 255 - i, i * 37).
tooltest::RgbaPixel Colours(int n) {
  return [n](int x, int y, BYTE rgba[4]) {
    const int i = (x + 7 * y) % n;
    rgba[0] = static_cast<BYTE>(i * 5), rgba[1] = static_cast<BYTE>(255 - i), rgba[2] = static_cast<BYTE>(i * 37);
  };
}

TEST_F(KovaconvTest, TrueColourPngBecomesMagAndPiExactlyOrReduced) {
  struct Case {
    const char* what;
    int colours;                   // of the picture
    std::vector<std::string> options;
    const char* output;
    DWORD colorCount;              // of the file written
    bool exact;
  } cases[] = {
      {"12 colours to MAG", 12, {}, "a.mag", 16, true},
      {"12 colours to Pi", 12, {}, "a.pi", 16, true},
      {"200 colours to MAG", 200, {}, "b.mag", 256, true},
      {"200 colours to Pi", 200, {}, "b.pi", 16, false},
      {"200 colours to MAG, --colours 16", 200, {"--colours", "16"}, "c.mag", 16, false},
      {"200 colours to Pi, dithered", 200, {"--dither"}, "d.pi", 16, false},
      {"200 colours to BMP", 200, {}, "e.bmp", 256, true},
  };
  tooltest::Dc dc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tooltest::RgbaPixel source = Colours(c.colours);
    test::WriteBytes(Path("in.png"), tooltest::TrueColourPng(48, 24, false, source));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {Path("in.png"), Path(c.output)});
    tooltest::RunResult r = Kovaconv(args);
    ASSERT_EQ(r.status, 0) << r.err;
    DibImage image{};
    ASSERT_EQ(LoadImageByExtension(Path(c.output).c_str(), dc.dc, &image, nullptr) != 0, true);
    bool high = false;
    int off = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 48; ++x) {
        BYTE want[4];
        source(x, y, want);
        const BYTE v = image.bits[y * image.stride + x];
        high |= v >= 16;
        const RGBQUAD& got = image.colors[v];
        off += std::abs(got.rgbRed - want[0]) + std::abs(got.rgbGreen - want[1]) + std::abs(got.rgbBlue - want[2]);
      }
    EXPECT_EQ(high ? 256u : 16u, c.colorCount);
    if (c.exact)
      EXPECT_EQ(off, 0);
    else
      EXPECT_GT(off, 0);
    ReleaseDibImage(&image);
  }
}

TEST_F(KovaconvTest, TransparentPixelsLieOnTheBackground) {
  test::WriteBytes(Path("in.png"), tooltest::TrueColourPng(16, 8, true, [](int x, int, BYTE rgba[4]) {
                     rgba[0] = 200, rgba[1] = 100, rgba[2] = 0, rgba[3] = x < 8 ? 0 : 255;
                   }));
  tooltest::Dc dc;
  for (const char* background : {"", "00ff80"}) {
    SCOPED_TRACE(background);
    std::vector<std::string> args{Path("in.png"), Path("out.mag")};
    if (*background) args.insert(args.begin(), {"--background", background});
    ASSERT_EQ(Kovaconv(args).status, 0);
    DibImage image{};
    ASSERT_EQ(LoadMag(Path("out.mag").c_str(), dc.dc, &image), 1);
    const RGBQUAD clear = image.colors[image.bits[0]], solid = image.colors[image.bits[15]];
    EXPECT_EQ(clear.rgbRed, *background ? 0x00 : 0xFF);
    EXPECT_EQ(clear.rgbGreen, 0xFF);
    EXPECT_EQ(clear.rgbBlue, *background ? 0x80 : 0xFF);
    EXPECT_EQ(solid.rgbRed, 200);
    ReleaseDibImage(&image);
  }
  for (std::vector<std::string> bad : {std::vector<std::string>{"--colours", "8"},
                                       {"--background", "12345"},
                                       {"--background", "12345g"}}) {
    bad.insert(bad.end(), {Path("in.png"), Path("bad.mag")});
    tooltest::RunResult r = Kovaconv(bad);
    EXPECT_EQ(r.status, 1) << bad[0] << " " << bad[1];
    EXPECT_NE(r.err.find(bad[0]), std::string::npos) << r.err;
  }
}

TEST_F(KovaconvTest, HelpDocumentsTheOptions) {
  tooltest::RunResult r = Kovaconv({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"-o DIR", "-t EXT", "--author", "--comment", "--info", "--colours",
                           "--dither", "--background", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
