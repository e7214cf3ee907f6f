// Opening files through the main window: what does not open says why and
// leaves the shown picture (the list position moves on to it all the same),
// a file newer than the list is found, the list
// has no upper bound, and the title names the file as a path should.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_maker.h"
#include "status_line.h"
#include "user/driver.h"
#include "viewer_fixture.h"

namespace test {
namespace {

class OpeningTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    TheNullDialogHost().boxes.clear();
  }
  void TearDown() override {
    ViewerTest::TearDown();
    TheNullDialogHost().boxes.clear();
  }
  static user::NullDialogHost& TheNullDialogHost() { return user::TheNullDialogHost(); }
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts;
    for (const auto& box : TheNullDialogHost().boxes) texts.push_back(box.text);
    TheNullDialogHost().boxes.clear();
    return texts;
  }
  // a.mag's bytes with the 16-bit header field at offset at (from the
  // header's start, the first byte 0 after the comment) set to value.
  Bytes MagWith(size_t at, uint16_t value) {
    Bytes bytes = ReadBytes(File("a.mag"));
    size_t header = 33;  // no comment: the identification, 0x1A, then the header
    bytes[header + at] = static_cast<uint8_t>(value);
    bytes[header + at + 1] = static_cast<uint8_t>(value >> 8);
    return bytes;
  }
};

TEST_F(OpeningTest, AFileThatCannotBeShownSaysWhyAndThePictureStays) {
  WriteMag(File("a.mag"), 64, 16);
  Bytes cut = ReadBytes(File("a.mag"));
  cut.resize(33 + 32 + 10);  // the header, and part of the palette
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"sig.mag", {'M', 'A', 'K', 'I'}, "MAG ファイルではありません"},
      {"cut.mag", cut, "データが途中で切れています"},
      {"flip.mag", MagWith(4, 0x100), "ヘッダが壊れています"},  // the left edge right of the right
      {"huge.mag", MagWith(8, 0xFFF8), "画像が大きすぎます"},
      {"junk.pi", {'X', 'X', 'X', 'X'}, "Pi ファイルではありません"},
      {"junk.bmp", {'X', 'X', 'X', 'X'}, "BMP ファイルではありません"},
      {"junk.mki", {'M', 'A', 'K', 'I', '0', '2', ' ', ' '}, "MKI ファイルではありません"},
      {"cut.mki", {'M', 'A', 'K', 'I', '0', '1', 'B', ' ', 0}, "データが途中で切れています"},
      {"notes.txt", {'h', 'i'}, "拡張子が .mag, .pi, .mki, .bmp のどれでもありません"},
  };
  for (const Case& c : cases) WriteBytes(File(c.name), c.bytes);
  Open(File("a.mag"));
  ASSERT_TRUE(window->HasImage());
  const std::string title = Title(), path = window->path;
  const HBITMAP shown = window->current.bitmap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window->OpenPath(File(c.name).c_str()), 0);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{std::string("表示出来ませんでした\n") + c.reason +
                                                        "\n\n" + File(c.name)});
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(std::string(window->path), path);
    EXPECT_EQ(window->current.bitmap, shown);
    // The list position is the file's, in its own extension's list.
    EXPECT_STREQ(NameOf(window->list, window->currentIndex), c.name);
  }
  // Stepping onto a damaged entry of the list says so and keeps the picture too.
  EXPECT_EQ(window->OpenPath(File("a.mag").c_str()), 1);
  EXPECT_EQ(window->list.count, 5);  // a, cut, flip, huge, sig
  const HBITMAP again = window->current.bitmap;
  Command(kCmdNext);
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_EQ(window->currentIndex, 1);
  EXPECT_EQ(window->current.bitmap, again);
  EXPECT_EQ(Title(), title);
}

// a, b (damaged), c: the next step from a says why b is not shown and keeps
// a; the one after shows c, and back again the same way.
TEST_F(OpeningTest, SteppingPassesAFileThatDoesNotDecode) {
  WriteMag(File("a.mag"), 16, 8);
  WriteBytes(File("b.mag"), {'M', 'A', 'K', 'I'});
  WriteMag(File("c.mag"), 24, 8);
  Open(File("a.mag"));
  struct Step {
    WORD command;
    const char* title;  // the file shown
    bool message;       // b's reason said
  } steps[] = {{kCmdNext, "a.mag", true},
               {kCmdNext, "c.mag", false},
               {kCmdNext, "c.mag", false},
               {kCmdPrevious, "c.mag", true},
               {kCmdPrevious, "a.mag", false}};
  for (const Step& s : steps) {
    Command(s.command);
    Drain();
    EXPECT_EQ(Title(), "Kova - " + File(s.title));
    EXPECT_EQ(TakeMessages().size(), s.message ? 1u : 0u) << s.title;
  }
}

// The first file of a folder or an archive that does not decode: the steps
// go on from it, whatever was shown before.
TEST_F(OpeningTest, WhenTheFirstFileFailsTheStepsReachTheOthers) {
  WriteMag(File("shown.mag"), 40, 8);
  std::filesystem::create_directories(File("pics"));
  WriteBytes(File("pics/a.mag"), {'M', 'A', 'K', 'I'});
  WriteMag(File("pics/b.mag"), 16, 8);
  WriteMag(File("pics/c.mag"), 24, 8);
  WriteZip(File("pics.zip"), {{"a.mag", ReadBytes(File("pics/a.mag"))},
                              {"b.mag", ReadBytes(File("pics/b.mag"))},
                              {"c.mag", ReadBytes(File("pics/c.mag"))}});
  struct Case {
    std::string start;   // the viewer's start file; empty: none
    std::string opened;  // then opened
    std::string second;  // the entry the next step shows
  } cases[] = {
      {File("pics/a.mag"), "", File("pics/b.mag")},
      {"", File("pics/a.mag"), File("pics/b.mag")},
      {File("shown.mag"), File("pics/a.mag"), File("pics/b.mag")},
      {File("pics.zip"), "", File("pics.zip/b.mag")},
      {File("shown.mag"), File("pics.zip"), File("pics.zip/b.mag")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " then " + c.opened);
    Open(c.start);
    if (!c.opened.empty()) window->OpenPath(c.opened.c_str());
    EXPECT_EQ(TakeMessages().size(), 1u);
    Command(kCmdNext);
    Drain();
    EXPECT_EQ(std::string(window->path), c.second);
    EXPECT_EQ(window->current.width, 16);
    Command(kCmdNext);
    Drain();
    EXPECT_EQ(window->current.width, 24);
    Close();
  }
}

// A file that does not decode is passed with a word in the status line, no
// box, and the display goes on to the end.
TEST_F(OpeningTest, TheContinuousDisplayPassesAFileThatDoesNotDecode) {
  for (int i = 0; i < 4; ++i) WriteMag(File(Numbered("p", i, ".mag")), 16 + 8 * i, 8);
  WriteBytes(File("p1.mag"), {'M', 'A', 'K', 'I'});
  WritePrivateProfileString("Config", "SlideInterval", "300", TheViewerState().iniPath);
  Open(File("p0.mag"));
  auto status = [&] {
    char text[512];
    GetWindowText(window->statusLine->hwnd, text, sizeof text);
    return std::string(text);
  };
  Command(kCmdContinuous);
  Drain();
  EXPECT_EQ(window->currentIndex, 1);
  EXPECT_EQ(window->current.width, 16);
  EXPECT_EQ(status(), "表示出来ませんでしたp1.mag: MAG ファイルではありません");
  for (int shown : {2, 3}) {
    user::TheNullDriver().AdvanceClock(300);
    Drain();
    EXPECT_EQ(window->currentIndex, shown);
    EXPECT_EQ(window->current.width, 16 + 8 * shown);
  }
  EXPECT_EQ(window->sequenceActive, 0);
  user::TheNullDriver().AdvanceClock(1000);
  Drain();
  EXPECT_EQ(window->currentIndex, 3);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(OpeningTest, AnUnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteMag(File("a.mag"), 64, 16);
  WriteMag(File("locked.mag"), 64, 16);
  chmod(File("locked.mag").c_str(), 0);
  Open(File("a.mag"));
  EXPECT_EQ(window->OpenPath(File("locked.mag").c_str()), 0);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"表示出来ませんでした\nファイルを開けません\n\n" +
                                                      File("locked.mag")});
}

TEST_F(OpeningTest, AHandOverOfAMissingFileOrAFolderSaysSo) {
  WriteMag(File("a.mag"), 64, 16);
  mkdir(File("pics").c_str(), 0700);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {File("gone.mag"), "ファイルが見つかりません"},
      {File("pics"), "フォルダは表示出来ません"},
      {File("pics/"), "フォルダは表示出来ません"},
  };
  Open(File("a.mag"));
  const std::string title = Title();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bytes text(c.path.begin(), c.path.end());
    text.push_back(0);
    SendMessage(window->hwnd, kHandOverMessage, kHandOverPath, MAKELPARAM(GlobalBlock(text), 0));
    // The sender has its answer before the message is shown.
    EXPECT_TRUE(TakeMessages().empty());
    Drain();
    std::string named = c.path.back() == '/' ? c.path.substr(0, c.path.size() - 1) : c.path;
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{std::string("表示出来ませんでした\n") + c.reason +
                                                        "\n\n" + named});
    EXPECT_EQ(Title(), title);
  }
}

// Hand-overs that come while a dialog is open wait for its end, the newest
// kMaxWaitingOpens of them: one more and the oldest (a missing file, which
// would say so) is gone; the last one that came is shown in the end.
TEST_F(OpeningTest, AtMostSoManyHandOversWaitForADialogTheOldestGo) {
  WriteMag(File("a.mag"), 64, 16);
  WriteMag(File("b.mag"), 64, 16);
  auto handOver = [&](const std::string& path) {
    Bytes text(path.begin(), path.end());
    text.push_back(0);
    SendMessage(window->hwnd, kHandOverMessage, kHandOverPath, MAKELPARAM(GlobalBlock(text), 0));
  };
  const struct {
    size_t handOvers;
    size_t boxes;  // the missing file's report, when it was kept
  } cases[] = {{kMaxWaitingOpens, 1}, {kMaxWaitingOpens + 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handOvers);
    Open(File("a.mag"));
    EnableWindow(window->hwnd, FALSE);  // as a modal dialog does
    handOver(File("gone.mag"));
    for (size_t i = 2; i < c.handOvers; ++i)
      SendMessage(window->hwnd, kHandOverMessage, kHandOverNext, 0);
    handOver(File("b.mag"));
    Drain();
    EXPECT_EQ(Title(), "Kova - " + File("a.mag"));
    EnableWindow(window->hwnd, TRUE);
    Drain();
    EXPECT_EQ(Title(), "Kova - " + File("b.mag"));
    EXPECT_EQ(TakeMessages().size(), c.boxes);
    Close();
  }
}

TEST_F(OpeningTest, AFolderOfMoreThan4096PicturesIsListedWhole) {
  constexpr int kFiles = 4200;
  char name[16];
  for (int i = 0; i < kFiles - 1; ++i) {
    std::snprintf(name, sizeof name, "p%04d.mag", i);
    WriteBytes(File(name), {});
  }
  std::snprintf(name, sizeof name, "p%04d.mag", kFiles - 1);
  WriteMag(File(name), 64, 16);
  Open(File(name));
  EXPECT_EQ(window->list.count, kFiles);
  EXPECT_EQ(window->currentIndex, kFiles - 1);
  EXPECT_TRUE(window->HasImage());
  EXPECT_EQ(Title(), "Kova - " + File(name));
}

TEST_F(OpeningTest, TheTitleLeavesOutTheDotPartsOfAPath) {
  WriteMag(File("a.mag"), 64, 16);
  for (const std::string& given : {dir + "/./a.mag", dir + "//a.mag", dir + "/././/a.mag"}) {
    SCOPED_TRACE(given);
    Open(given);
    EXPECT_EQ(Title(), "Kova - " + File("a.mag"));
    Close();
  }
}

// A start file named on the command line that does not open says why; the
// last run's file, gone since, does not; either way its path is kept.
TEST_F(OpeningTest, OnlyAStartFileNamedOnTheCommandLineIsReported) {
  Open(File("gone.mag"));
  EXPECT_FALSE(window->HasImage());
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_EQ(Title(), "Kova Version 1.30");
  Close();
  EXPECT_EQ(Ini("LastView"), File("gone.mag"));
  Open();
  EXPECT_FALSE(window->HasImage());
  EXPECT_TRUE(TakeMessages().empty());
  Close();
  EXPECT_EQ(Ini("LastView"), File("gone.mag"));
}

// A true-colour BMP file opens as a palette picture: exactly when its
// colours fit, else reduced to 256, which the title says; the next picture
// has its own title again.
TEST_F(OpeningTest, ATrueColourBmpOpensReducedToAPaletteAndSaysSo) {
  WriteBytes(File("few.bmp"), TrueColourBmp(40, 30, 24, [](int x, int y) { return (x + y) % 2 ? 0xFF0000u : 0x0000FFu; }));
  WriteBytes(File("photo.bmp"), TrueColourBmp(40, 30, 32, [](int x, int y) { return uint32_t(x * 0x060402 + y * 0x000813); }));
  Open(File("photo.bmp"));
  ASSERT_TRUE(window->HasImage());
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(window->current.width, 40);
  EXPECT_EQ(Title(), "Kova - " + File("photo.bmp") + " (256色に減色)");
  Command(kCmdPrevious);
  EXPECT_EQ(Title(), "Kova - " + File("few.bmp"));
  const RGBQUAD& first = window->current.colors[window->current.bits[0]];
  EXPECT_EQ(first.rgbBlue, 0xFF);
  EXPECT_EQ(first.rgbRed, 0);
}

}  // namespace
}  // namespace test
