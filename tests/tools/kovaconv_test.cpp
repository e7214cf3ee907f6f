// The kovaconv program: its command line, exit status and messages.
#include <gtest/gtest.h>

#include <filesystem>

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

TEST_F(KovaconvTest, HelpDocumentsTheOptions) {
  tooltest::RunResult r = Kovaconv({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"-o DIR", "-t EXT", "--author", "--comment", "--info", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
