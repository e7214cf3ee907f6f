// The kovaconv program: its command line, exit status and messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "image_loader.h"
#include "mag_decoder.h"
#include "kova_codec.h"
#include "mag_encoder.h"
#include "tool_helpers.h"

namespace {

// Runs the kovaconv program with whole command lines and judges it by exit status, printed text
// and the files it leaves. WriteMag makes the inputs in a scratch folder named after the running
// test, Kovaconv starts the program, and Lines counts the messages on stderr. Single conversions,
// batches with -o, parallel jobs, --info and the colour options are covered. Where pixels matter,
// the output is loaded again and compared with the function that drew the input.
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
  // Writes the default id text and an empty comment, so a picture that has been through PNG can
  // come back with the same bytes.
  void WriteMag(const std::string& name, int width) {
    tooltest::Dc dc;
    DibImage image{};
    ASSERT_TRUE(tooltest::MakeImage(dc.dc, width, 24, tooltest::Pattern, &image));
    ASSERT_TRUE(SaveMag(Path(name).c_str(), dc.dc, &image, "MAKI02  KOVA >謎<", ""));
    ReleaseDibImage(&image);
  }
  // Counts line breaks. A message without one at its end would not be counted.
  int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  std::string dir;
};

// A write that fails for a cause the user can act on says which; the
// failure is still the one line, and nothing is left in the folder.
TEST_F(KovaconvTest, AFailedWriteNamesItsCause) {
  WriteMag("a.mag", 640);  // as BMP, more than a 4 KB file system holds
  const struct {
    const char* options;
    const char* output;
    const char* message;
  } cases[] = {
      {"size=4k", "x.bmp", "write failed: no space left on the device"},
      {"size=4k", "x.mag", "write failed: no space left on the device"},
      {"ro", "x.png", "write failed: read-only file system"},
      {"ro", "x.pi", "write failed: read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.output);
    test::OwnFileSystem result = test::InOwnFileSystem(c.options, [&](const std::string& folder) {
      tooltest::RunResult r = Kovaconv({Path("a.mag"), folder + "/" + c.output});
      bool ok = r.status == 1 && Lines(r.err) == 1 && r.err.find(c.message) != std::string::npos &&
                std::filesystem::is_empty(folder);
      if (!ok) std::fprintf(stderr, "status %d: %s", r.status, r.err.c_str());
      return ok;
    });
    if (result == test::OwnFileSystem::kUnavailable) GTEST_SKIP() << "no file system of a test's own here";
    EXPECT_EQ(result, test::OwnFileSystem::kPassed);
  }
  // A file size limit (the child inherits it).
  tooltest::RunResult r;
  test::UnderFileSizeLimit(2048, [&] { r = Kovaconv({Path("a.mag"), Path("x.bmp")}); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("write failed: file too large"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Path("x.bmp")));
}

TEST_F(KovaconvTest, ConvertsAndComesBackThroughPng) {
  WriteMag("a.mag", 48);
  // The capital extension must be accepted and the file must be found again under exactly that
  // name.
  tooltest::RunResult r = Kovaconv({Path("a.mag"), Path("b.PNG")});
  EXPECT_EQ(r.status, 0) << r.err;
  // A successful run prints nothing on stderr.
  EXPECT_EQ(r.err, "");
  r = Kovaconv({Path("b.PNG"), Path("c.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadBytes(Path("c.mag")), test::ReadBytes(Path("a.mag")));
}

TEST_F(KovaconvTest, FailuresSayWhichFileAndWhy) {
  WriteMag("a.mag", 48);
  std::filesystem::create_directory(Path("pics.mag"));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the one line on stderr
  } cases[] = {
      {{Path("pics.mag"), Path("x.png")}, Path("pics.mag") + ": a folder, not a picture"},
      {{"-o", dir, Path("pics.mag")}, Path("pics.mag") + ": a folder, not a picture"},
      {{"-o", Path("a.mag"), Path("a.mag")}, Path("a.mag") + ": not a folder"},
      {{"-o", Path("a.mag/sub"), Path("a.mag")}, "cannot make the folder"},
      {{Path("none.mag"), Path("x.png")}, Path("none.mag") + ": "},
      {{Path("a.mag"), Path("x.gif")},
       Path("a.mag") + " -> " + Path("x.gif") + ": unknown file extension"},
      {{Path("a.mag"), Path("no/such/dir/x.png")}, "write failed"},
      {{"--comment", "x", Path("a.mag"), Path("x.png")},
       "BMP and PNG files hold no author or comment"},
      {{"--author", "\xF0\x9F\x98\x80", Path("a.mag"), Path("x.mag")},
       "has no Shift-JIS (CP932) form"},
      {{Path("none-\xC3\xA9.mag"), Path("x.png")}, "no such file or folder"},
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

// A file name needs no Shift-JIS form: inputs and outputs outside it, new
// or existing, in folders outside it too, are the files of those names.
TEST_F(KovaconvTest, NamesOutsideShiftJisAreTheFilesOfThoseNames) {
  std::filesystem::create_directory(Path("\xC3\xB1"));  // "ñ"
  WriteMag("cafe.mag", 48);  // (the test's own writer takes CP932 names)
  std::filesystem::rename(Path("cafe.mag"), Path("caf\xC3\xA9.mag"));  // "café.mag"
  WriteMag("nako.mag", 32);
  struct Case {
    std::string input, output;
  } cases[] = {
      {"caf\xC3\xA9.mag", "x.png"},
      {"nako.mag", "na\xC3\xAFve.png"},                      // "naïve.png"
      {"caf\xC3\xA9.mag", "\xF0\x9F\x98\x80.pi"},             // an emoji
      {"caf\xC3\xA9.mag", "\xC3\xB1/caf\xC3\xA9.mag"},        // in a folder outside it
      {"nako.mag", "na\xC3\xAFve.png"},                      // replacing the one made above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    tooltest::RunResult r = Kovaconv({Path(c.input), Path(c.output)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(Path(c.output)));
  }
  EXPECT_EQ(test::ReadBytes(Path("\xC3\xB1/caf\xC3\xA9.mag")), test::ReadBytes(Path("caf\xC3\xA9.mag")));
  tooltest::RunResult r = Kovaconv({"-o", Path("\xC3\xB1"), Path("caf\xC3\xA9.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("\xC3\xB1/caf\xC3\xA9.png")));
  // No stand-in name is left anywhere.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
  // The information names the file by its own name, in capitals.
  r = Kovaconv({"--info", Path("caf\xC3\xA9.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("FileName : CAF\xC3\xA9.MAG\n", 0), 0u) << r.out;
}

TEST_F(KovaconvTest, AnOutputPathNamesExactlyOneFile) {
  WriteMag("nako.mag", 48);
  test::WriteBytes(Path("keep.png"), {'k', 'e', 'e', 'p'});  // must stay as it is
  std::filesystem::create_directories(Path("case/Sub"));
  // A neighbour whose name differs from a later output, Keep.mag, only in case. Its bytes are kept
  // to show that it is not overwritten.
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
    // The file must exist exactly when the run reported success. This and the checks below need a
    // file system that tells upper from lower case.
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
  // nako.png and Nako.png are two outputs, so the check for repeated names must not ignore case.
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
  // A missing folder is made, with the folders above it.
  r = Kovaconv({"-o", Path("made/deeper"), Path("one.mag")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("made/deeper/one.png")));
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
  // The lines are given as UTF-8, the encoding expected on stdout, while the texts inside the file
  // are Shift-JIS. 48 x 24 pixels end at 047,023.
  for (const std::string& line :
       {tooltest::Utf8(u8"FileName : A.MAG\n"), tooltest::Utf8(u8"●サイズ 48 x 24  16色\n"),
        tooltest::Utf8(u8"●作者   KOVA >謎<\n"), tooltest::Utf8(u8"●ＭＡＧヘッダー\n"),
        tooltest::Utf8(u8"Display      000,000 - 047,023\n"),
        tooltest::Utf8(u8"●パレット(R,G,B)\n")})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
  // The missing file costs one message and the status, but the header of the first file is still
  // printed.
  r = Kovaconv({"--info", Path("a.mag"), Path("missing.pi")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("FileName : A.MAG"), std::string::npos);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
}

// The pHYs chunk of a PNG file as "x:y unit", or "" when it has none.
std::string PhysOf(const test::Bytes& png) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    if (std::memcmp(&png[at + 4], "pHYs", 4) == 0 && length == 9 && at + 17 <= png.size()) {
      auto be32 = [&](size_t i) { return png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]; };
      return std::to_string(be32(at + 8)) + ":" + std::to_string(be32(at + 12)) + " " + std::to_string(png[at + 16]);
    }
    at += 12 + length;
  }
  return "";
}

// A Pi picture of pixels that are not square keeps its pixels in PNG and
// says their aspect in a pHYs chunk (pixels per unit across and down, no
// unit), so that viewers which honour it show it right; square pixels get
// none.
TEST_F(KovaconvTest, PngRecordsThePixelAspectOfAPi) {
  const struct Case {
    uint8_t n, m;
    const char* phys;
  } cases[] = {{1, 2, "2:1 0"}, {2, 1, "1:2 0"}, {3, 4, "4:3 0"}, {0, 0, ""}, {5, 5, ""}};
  std::vector<uint8_t> pixels(16 * 8, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + ":" + std::to_string(c.m));
    KovaImage image{};
    image.width = 16;
    image.height = 8;
    image.colors = 16;
    image.pixels = pixels.data();
    image.pi_n = c.n;
    image.pi_m = c.m;
    void* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(kova_encode(&image, KOVA_FORMAT_PI, &bytes, &size, nullptr), 1);
    test::WriteBytes(Path("a.pi"), test::Bytes(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size));
    kova_free(bytes);
    tooltest::RunResult r = Kovaconv({Path("a.pi"), Path("a.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    const test::Bytes png = test::ReadBytes(Path("a.png"));
    EXPECT_EQ(PhysOf(png), c.phys);
    const tooltest::Png read = tooltest::ReadRgbPng(Path("a.png"));
    EXPECT_EQ(read.width, 16);
    EXPECT_EQ(read.height, 8);
  }
}

// True-colour BMP files are read as true-colour PNG files are: exactly when
// the output holds their colours, else reduced to what it holds.
TEST_F(KovaconvTest, TrueColourBmpConvertsExactlyOrReduced) {
  auto colours = [](int n) {
    return [n](int x, int y) { return static_cast<uint32_t>(((x + 7 * y) % n) * 0x050403); };
  };
  test::WriteBytes(Path("twelve.bmp"), test::TrueColourBmp(48, 24, 24, colours(12)));
  test::WriteBytes(Path("forty.bmp"), test::TrueColourBmp(48, 24, 32, colours(40)));
  struct Case {
    const char* in;
    const char* out;
    int source, colours;  // colours in the file read and in the picture written
  } cases[] = {{"twelve.bmp", "twelve.pi", 12, 12}, {"forty.bmp", "forty.mag", 40, 40}, {"forty.bmp", "forty.pi", 40, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    tooltest::RunResult r = Kovaconv({Path(c.in), Path(c.out)});
    ASSERT_EQ(r.status, 0) << r.err;
    const test::Bytes bytes = test::ReadBytes(Path(c.out));
    KovaImage image{};
    ASSERT_EQ(kova_decode(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &image, nullptr), 1);
    std::set<uint32_t> seen;
    int wrong = 0;
    for (int i = 0; i < 48 * 24; ++i) {
      const uint8_t* p = image.palette[image.pixels[i]];
      const uint32_t rgb = static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
      seen.insert(rgb);
      wrong += rgb != colours(c.source)(i % 48, i / 48);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.colours);
    if (c.colours == c.source) {
      EXPECT_EQ(wrong, 0);
    } else {
      EXPECT_GT(wrong, 0);
    }
    kova_image_free(&image);
  }
}

// A MAKI01 picture converts to PNG and MAG as it decodes, describes itself,
// and is never written.
TEST_F(KovaconvTest, MkiConvertsToPngAndMagAndDescribesItself) {
  SKIP_WITHOUT_CORPUS();
  const std::string mki = test::CorpusFile("x68k.mki");
  const test::Bytes bytes = test::ReadBytes(mki);
  KovaImage image{};
  ASSERT_EQ(kova_decode(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &image, nullptr), 1);
  tooltest::RunResult r = Kovaconv({mki, Path("x.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Kovaconv({mki, Path("x.mag")});
  ASSERT_EQ(r.status, 0) << r.err;
  const tooltest::Png png = tooltest::ReadRgbPng(Path("x.png"));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 400);
  int wrong = 0;
  for (int i = 0; i < 640 * 400; ++i)
    wrong += std::memcmp(&png.rgb[3 * static_cast<size_t>(i)], image.palette[image.pixels[i]], 3) != 0;
  EXPECT_EQ(wrong, 0);
  const test::Bytes mag = test::ReadBytes(Path("x.mag"));
  KovaImage back{};
  ASSERT_EQ(kova_decode(mag.data(), mag.size(), KOVA_FORMAT_MAG, &back, nullptr), 1);
  EXPECT_EQ(std::memcmp(back.pixels, image.pixels, 640 * 400), 0);
  EXPECT_EQ(std::memcmp(back.palette, image.palette, 48), 0);
  EXPECT_STREQ(back.author, " MAKI.R v1.09");  // the user name field, as stored
  kova_image_free(&back);
  kova_image_free(&image);

  r = Kovaconv({"--info", mki});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& line :
       {tooltest::Utf8(u8"FileName : X68K.MKI\n"), tooltest::Utf8(u8"●サイズ 640 x 400  16色\n"),
        tooltest::Utf8(u8"●作者   X68K MAKI.R v1.09\n"), tooltest::Utf8(u8"●ＭＫＩヘッダー\n"),
        tooltest::Utf8(u8"Display      000,000 - 639,399\n"), tooltest::Utf8(u8"  1:88,66,44  ")})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
  r = Kovaconv({Path("x.png"), Path("y.mki")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("read only"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Path("y.mki")));
}

// A 48 x 24 picture of n colours: colour i is (i * 5, 255 - i, i * 37).
tooltest::RgbaPixel Colours(int n) {
  return [n](int x, int y, BYTE rgba[4]) {
    // On 48 x 24 pixels x + 7 * y takes each value from 0 to 208, so all n colours occur for n up
    // to 200.
    const int i = (x + 7 * y) % n;
    // Red and blue wrap at 256, for example 52 * 5 = 260 gives 4. Green differs for each i, so no
    // two colours are the same.
    rgba[0] = static_cast<BYTE>(i * 5), rgba[1] = static_cast<BYTE>(255 - i), rgba[2] = static_cast<BYTE>(i * 37);
  };
}

TEST_F(KovaconvTest, TrueColourPngBecomesMagAndPiExactlyOrReduced) {
  // MAG and BMP can hold 200 colours in a table of 256, so they are exact. Pi has at most 16, and
  // --colours 16 asks the same of MAG, so there colours must be lost.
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
    // in.png is written anew for each case, with the number of colours that case needs.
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
        // A pixel value of 16 or more proves a table larger than 16 entries. That stands in for
        // the colour count in the check below.
        high |= v >= 16;
        const RGBQUAD& got = image.colors[v];
        // Absolute differences are added, so errors in opposite directions cannot cancel out and 0
        // means that each pixel is exact.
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

// Palette pictures of more colours than --colours asks are reduced as the
// same picture in true colour is; without --colours nothing is reduced, and
// a picture whose pixels already fit stays as it is.
TEST_F(KovaconvTest, PalettePicturesAreReducedToTheColoursAsked) {
  tooltest::Dc dc;
  DibImage many{}, few{};
  auto manyPixel = [](int x, int y) { return static_cast<BYTE>((x + 7 * y) % 256); };
  ASSERT_TRUE(tooltest::MakeImage(dc.dc, 64, 24, manyPixel, &many, 256));
  ASSERT_TRUE(SaveMag(Path("many.mag").c_str(), dc.dc, &many, "MAKI02  KOVA >謎<", ""));
  // Ten colours, at entries 200 to 209 of a 256-colour table.
  ASSERT_TRUE(tooltest::MakeImage(dc.dc, 64, 24, [](int x, int y) { return static_cast<BYTE>(200 + (x + y) % 10); },
                                  &few, 256));
  ASSERT_TRUE(SaveMag(Path("few.mag").c_str(), dc.dc, &few, "MAKI02  KOVA >謎<", ""));
  // The same pictures in true colour.
  auto trueColour = [&](const DibImage& image, const char* name) {
    test::WriteBytes(Path(name), tooltest::TrueColourPng(64, 24, false, [&](int x, int y, BYTE rgba[4]) {
                       const RGBQUAD& c = image.colors[image.bits[y * image.stride + x]];
                       rgba[0] = c.rgbRed, rgba[1] = c.rgbGreen, rgba[2] = c.rgbBlue, rgba[3] = 255;
                     }));
  };
  trueColour(many, "many-true.png");
  trueColour(few, "few-true.png");
  ReleaseDibImage(&many);
  ReleaseDibImage(&few);
  ASSERT_EQ(Kovaconv({Path("many.mag"), Path("many.bmp")}).status, 0);
  ASSERT_EQ(Kovaconv({Path("many.mag"), Path("many.png")}).status, 0);  // a palette PNG

  // Each output's pixels as colours.
  auto colours = [&](const std::string& name) {
    std::vector<std::array<BYTE, 3>> out;
    DibImage image{};
    if (!LoadImageByExtension(Path(name).c_str(), dc.dc, &image, nullptr)) return out;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const RGBQUAD& c = image.colors[image.bits[y * image.stride + x]];
        out.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue});
      }
    ReleaseDibImage(&image);
    return out;
  };
  struct Case {
    const char* input;
    std::vector<std::string> options;
    const char* output;
    const char* like;  // true-colour input that gives the same output with the same options
  } cases[] = {
      {"many.mag", {"--colours", "16"}, "a.pi", "many-true.png"},
      {"many.bmp", {"--colours", "16"}, "b.pi", "many-true.png"},
      {"many.png", {"--colours", "16"}, "c.pi", "many-true.png"},
      {"many.mag", {"--colours", "16", "--dither"}, "d.mag", "many-true.png"},
      {"few.mag", {"--colours", "16"}, "e.pi", "few-true.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    for (const char* input : {c.input, c.like}) {
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {Path(input), Path(input == c.like ? std::string("ref-") + c.output : c.output)});
      tooltest::RunResult r = Kovaconv(args);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto got = colours(c.output);
    EXPECT_EQ(got.size(), 64u * 24u);
    EXPECT_EQ(got, colours(std::string("ref-") + c.output));
  }
  // Exact where ten colours fit in 16.
  EXPECT_EQ(colours("e.pi"), colours("few.mag"));
  // Without --colours a palette picture is refused where it does not fit.
  tooltest::RunResult r = Kovaconv({Path("many.mag"), Path("f.pi")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("more than 16 colours for Pi"), std::string::npos) << r.err;
  // One whose pixels fit what is asked is written as it was.
  ASSERT_EQ(Kovaconv({"--colours", "256", Path("many.mag"), Path("g.mag")}).status, 0);
  EXPECT_EQ(test::ReadBytes(Path("g.mag")), test::ReadBytes(Path("many.mag")));
}

TEST_F(KovaconvTest, TransparentPixelsLieOnTheBackground) {
  // The left half is fully transparent but has the same colour values as the right. If they shone
  // through, red would be 200 instead of that of the background.
  test::WriteBytes(Path("in.png"), tooltest::TrueColourPng(16, 8, true, [](int x, int, BYTE rgba[4]) {
                     rgba[0] = 200, rgba[1] = 100, rgba[2] = 0, rgba[3] = x < 8 ? 0 : 255;
                   }));
  tooltest::Dc dc;
  // The empty string stands for running without --background, which must give white.
  for (const char* background : {"", "00ff80"}) {
    SCOPED_TRACE(background);
    std::vector<std::string> args{Path("in.png"), Path("out.mag")};
    if (*background) args.insert(args.begin(), {"--background", background});
    ASSERT_EQ(Kovaconv(args).status, 0);
    DibImage image{};
    ASSERT_EQ(LoadMag(Path("out.mag").c_str(), dc.dc, &image), 1);
    // Pixels 0 and 15 of the first row lie in the transparent and the solid half. Their colours
    // are looked up in the table, as the order of entries is not fixed.
    const RGBQUAD clear = image.colors[image.bits[0]], solid = image.colors[image.bits[15]];
    EXPECT_EQ(clear.rgbRed, *background ? 0x00 : 0xFF);
    EXPECT_EQ(clear.rgbGreen, 0xFF);
    EXPECT_EQ(clear.rgbBlue, *background ? 0x80 : 0xFF);
    EXPECT_EQ(solid.rgbRed, 200);
    ReleaseDibImage(&image);
  }
  // A colour count that is not accepted, a colour one digit short and one with a letter that is no
  // hexadecimal digit. The first element names its type so that the braced list has one to deduce.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--colours", "8"},
                                       {"--background", "12345"},
                                       {"--background", "12345g"}}) {
    bad.insert(bad.end(), {Path("in.png"), Path("bad.mag")});
    tooltest::RunResult r = Kovaconv(bad);
    EXPECT_EQ(r.status, 1) << bad[0] << " " << bad[1];
    // The message must name the option at fault.
    EXPECT_NE(r.err.find(bad[0]), std::string::npos) << r.err;
  }
}

TEST_F(KovaconvTest, HelpDocumentsTheOptions) {
  // Help counts as success and goes to stdout, so that it can be piped.
  tooltest::RunResult r = Kovaconv({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"-o DIR", "-t EXT", "--author", "--comment", "--info", "--colours",
                           "--dither", "--background", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// The man page lists exactly the options --help lists: each line of the
// help that starts with an option, each option heading of the page.
TEST_F(KovaconvTest, TheManPageListsEveryOptionOfTheHelp) {
  tooltest::RunResult r = Kovaconv({"--help"});
  ASSERT_EQ(r.status, 0);
  std::set<std::string> help, page;
  const std::regex helpOption(R"(^  (-[-a-z]+))"), pageOption(R"(^\.BI? (-[-a-z]+))");
  std::istringstream helpLines(r.out);
  for (std::string line; std::getline(helpLines, line);)
    if (std::smatch m; std::regex_search(line, m, helpOption)) help.insert(m[1]);
  std::string text = tooltest::ReadText(KOVA_SOURCE_DIR "/docs/man/kovaconv.1");
  std::istringstream pageLines(std::regex_replace(text, std::regex(R"(\\-)"), "-"));
  bool heading = false;  // the line after .TP names the option
  for (std::string line; std::getline(pageLines, line); heading = line == ".TP")
    if (std::smatch m; heading && std::regex_search(line, m, pageOption)) page.insert(m[1]);
  EXPECT_GE(help.size(), 12u);
  EXPECT_TRUE(help.count("--jobs"));
  EXPECT_EQ(page, help);
}

}  // namespace
