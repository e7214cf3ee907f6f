// The library's file and colour dialogs and its debugging printf, with the
// dialogs answered by a test host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brisa.h"
#include "desktop_section.h"
#include "file_answer_host.h"
#include "user/headless_desktop.h"

namespace {

// The literal's own terminator follows the last \0, so the list ends in two zero bytes, which is
// how a filter of name and pattern pairs is closed.
constexpr const char* kFilter = "MAG\0*.mag\0All\0*.*\0";

struct Host : test::FileAnswerHost {
  COLORREF customSeen = 0;
  bool colorOk = false;
  bool ChooseColor(HWND, COLORREF* color, COLORREF* custom, bool) override {
    // Recorded before the answer is chosen, so a cancelled dialog leaves it too. It also means a
    // real array has to arrive here even when the caller passed nullptr.
    customSeen = custom[0];
    if (colorOk) *color = RGB(10, 20, 30);
    return colorOk;
  }
};

class FileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ReplaceSection(&user::DesktopHost::dialogs, &host);
    std::strcpy(path, "/Pictures/Sub/Girl.MAG");
  }
  // host is a member of the fixture, so its address is withdrawn before the fixture is destroyed.
  void TearDown() override { test::ReplaceSection(&user::DesktopHost::dialogs, nullptr); }
  Host host;
  char path[MAX_PATH_BYTES] = {};
};

TEST_F(FileDialogsTest, SetOpenFileNameSplitsThePathAndSetsTheFlags) {
  OPENFILENAME ofn;
  // The junk fill exposes a field that is never set: on a cleared struct the null and zero checks
  // below would pass by luck.
  std::memset(&ofn, 0xCC, sizeof ofn);
  MYSETOPENFILENAME(ofn, 0, "開く", path, kFilter);
  EXPECT_STREQ(ofn.lpstrFile, "Girl.MAG");
  EXPECT_STREQ(ofn.lpstrInitialDir, "/Pictures/Sub");
  EXPECT_EQ(ofn.lStructSize, sizeof(OPENFILENAME));
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  EXPECT_EQ(ofn.nMaxFile, static_cast<DWORD>(MAX_PATH_BYTES));
  EXPECT_EQ(ofn.Flags, 0x1804u);
  EXPECT_STREQ(ofn.lpstrDefExt, "*");
  EXPECT_STREQ(ofn.lpstrTitle, "開く");
  // Compares pointers, not text: the caller's filter is handed on in place. A string compare would
  // stop at the first zero byte, after "MAG".
  EXPECT_EQ(ofn.lpstrFilter, kFilter);
  EXPECT_EQ(ofn.lpstrFileTitle, nullptr);
  EXPECT_EQ(ofn.lpfnHook, nullptr);
  EXPECT_EQ(ofn.nFileOffset, 0);
}

TEST_F(FileDialogsTest, ACancelReturnsZeroWithoutAMessageAndLeavesThePath) {
  // host.answer is still empty, which the host treats as a cancel.
  EXPECT_EQ(MYGETOPENFILENAME(0, "開く", path, kFilter), 0);
  EXPECT_STREQ(path, "/Pictures/Sub/Girl.MAG");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.seen.fileName, "Girl.MAG");
  EXPECT_EQ(host.seen.initialDir, "/Pictures/Sub");
}

TEST_F(FileDialogsTest, AChosenFileComesBackInThePath) {
  host.answer = "/pictures/other/Boy.pi";
  EXPECT_EQ(MYGETOPENFILENAME(0, "開く", path, kFilter), 1);
  EXPECT_STREQ(path, "/pictures/other/Boy.pi");
  host.answer = "/pictures/new.mag";
  EXPECT_EQ(MYGETSAVEFILENAME(0, "保存ファイル名", path, kFilter), 1);
  EXPECT_STREQ(path, "/pictures/new.mag");
  EXPECT_TRUE(host.seen.save);
}

TEST_F(FileDialogsTest, AnErrorIsShownAsAWarningAndLeavesThePath) {
  // The slash and MAX_PATH_BYTES letters overflow path even before the terminator is counted.
  host.answer = "/" + std::string(MAX_PATH_BYTES, 'x');  // longer than the buffer
  struct Case {
    int (*dialog)(HWND, const char*, char*, const char*);
    const char* text;
  } cases[] = {
      {MYGETOPENFILENAME, "GetOpenFileName でエラー #12291 が発生しました"},
      {MYGETSAVEFILENAME, "GetSaveFileName でエラー #12291 が発生しました"},
  };
  // Both dialogs must fail alike, differing just in the function named. Clearing the boxes first
  // makes the count of one below belong to this call.
  for (const Case& c : cases) {
    host.boxes.clear();
    EXPECT_EQ(c.dialog(0, "t", path, kFilter), 0);
    EXPECT_STREQ(path, "/Pictures/Sub/Girl.MAG");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, c.text);
    EXPECT_EQ(host.boxes[0].caption, "警告");
    EXPECT_EQ(host.boxes[0].style, MB_ICONHAND);
  }
}

TEST_F(FileDialogsTest, ChooseColorUsesWhiteCustomColoursAndKeepsTheColourOnCancel) {
  COLORREF color = RGB(1, 2, 3);
  // With nullptr for the custom colours the library supplies its own, white in the first slot; a
  // caller's array is passed through instead, as the second call shows.
  EXPECT_EQ(MYCHOOSECOLOR(0, color, nullptr), 0);
  EXPECT_EQ(color, RGB(1, 2, 3));
  EXPECT_EQ(host.customSeen, RGB(255, 255, 255));
  COLORREF custom[16] = {RGB(5, 5, 5)};
  host.colorOk = true;
  EXPECT_EQ(MYCHOOSECOLOR(0, color, custom), 1);
  EXPECT_EQ(color, RGB(10, 20, 30));
  EXPECT_EQ(host.customSeen, RGB(5, 5, 5));
}

TEST_F(FileDialogsTest, WprintfShowsTheFormattedText) {
  // The result is the length of the text, 4 for "42-x", and the text goes to a message box of the
  // same host instead of a console.
  EXPECT_EQ(WPRINTF("%d-%s", 42, "x"), 4);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "42-x");
  EXPECT_EQ(host.boxes[0].caption, "wprintf");
  EXPECT_EQ(host.boxes[0].owner, 0);
  EXPECT_EQ(host.boxes[0].style, MB_OK);
  EXPECT_EQ(LibMain(1, 0, 0, nullptr), 1);
  EXPECT_EQ(WEP(0), 1);
}

}  // namespace
