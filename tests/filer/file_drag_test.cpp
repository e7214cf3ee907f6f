// Files leaving the filer: the viewer started on a click or double click,
// a press that only selects, and a drag that drops the file on a window
// that takes files.
#include "file_drag.h"
#include "grid_keys.h"

#include <unistd.h>

#include <filesystem>

#include "filer_fixture.h"
#include "user/headless_desktop.h"

using filertest::FilerTest;

namespace {

TEST(ViewerCommand, StartsKovaBesideTheSettingsFileWithTheQuotedPath) {
  struct Case {
    const char* ini;
    const char* file;
    const char* command;  // null: refused
  };
  const Case cases[] = {
      {"/opt/kova/kova.ini", "/pics/a.mag", "\"/opt/kova/kova\" \"/pics/a.mag\""},
      {"/opt/My Kova/kova.ini", "/my pics/a b.mag", "\"/opt/My Kova/kova\" \"/my pics/a b.mag\""},
      {"/opt/kova/kova.ini", "/pics/a\"b.mag", nullptr},  // a quote cannot be passed on
  };
  for (const Case& c : cases) {
    char out[MAX_PATH_BYTES];
    EXPECT_EQ(ViewerCommand(out, c.ini, c.file), c.command != nullptr) << c.file;
    if (c.command != nullptr) {
      EXPECT_STREQ(out, c.command);
    }
  }
  std::string longPath(MAX_PATH_BYTES - 10, 'a');
  char out[MAX_PATH_BYTES];
  EXPECT_EQ(ViewerCommand(out, "/opt/kova/kova.ini", longPath.c_str()), 0);
}

class FileDragTest : public FilerTest {
 protected:
  void SetUp() override {
    FilerTest::SetUp();
    // The viewer beside the settings file is a stand-in that records its
    // arguments in kova.args.
    std::filesystem::create_symlink(KOVA_RECORD_ARGS, settings + "/kova");
    Picture("a.mag", 64, 48);
    Picture("b.mag", 64, 48);
    Picture("c.mag", 64, 48);
  }
  void TearDown() override {
    user::TheNullDriver().SetKeyDown(VK_LBUTTON, false);
    target.Destroy();
    FilerTest::TearDown();
  }
  // The stand-in viewer's arguments, waiting up to 5 s for them.
  std::string ViewerArgs(int waitMs = 5000) {
    for (int waited = 0; waited <= waitMs; waited += 10) {
      test::Bytes b = test::ReadBytes(settings + "/kova.args");
      if (!b.empty()) return std::string(b.begin(), b.end());
      usleep(10000);
    }
    return {};
  }
  // A mouse message at the middle of a cell; the button is held from a
  // press to its release.
  void Mouse(UINT message, int cell) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
      user::TheNullDriver().SetKeyDown(VK_LBUTTON, message == WM_LBUTTONDOWN);
    SendMessage(window->hwnd, message, 0, CellPoint(cell));
  }
  // A window beside the filer, taking files or not; the pointer at its
  // client point (10, 20).
  void MakeTarget(bool acceptsFiles) {
    target.exStyle = acceptsFiles ? WS_EX_ACCEPTFILES : 0;
    target.x = 600;
    target.y = 300;
    target.width = 200;
    target.height = 150;
    target.Create(SW_SHOW);
    POINT pt = {10, 20};
    ClientToScreen(target.hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
  }
  // The drop block posted to the target, empty when there is none.
  test::Bytes TakeDrop() {
    MSG msg;
    if (!PeekMessage(&msg, target.hwnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE)) return {};
    test::Bytes bytes = test::BlockBytes(msg.wParam);
    DragFinish(msg.wParam);
    return bytes;
  }

  KWindow target{nullptr, "target"};
};

// The keys as the loop takes them: the arrows move the selection, drawn
// highlighted, and scroll it into view; PgUp and PgDn scroll a page; Enter
// opens the selected file.
TEST_F(FileDragTest, KeysMoveTheSelectionScrollAPageAndEnterOpens) {
  for (char c = 'd'; c <= 'j'; ++c) Picture(std::string(1, c) + ".mag", 64, 48);
  FilerWindow& w = Open(dir + "/a.mag");
  SetClient(300, 200);  // 2 x 2 cells over 10 files, rows 0..4
  struct Step {
    WORD vk;
    int selected;  // list position
    int row;       // first row shown
  } steps[] = {
      {VK_DOWN, 0, 0},  // nothing selected yet: the first cell shown
      {VK_RIGHT, 1, 0}, {VK_DOWN, 3, 0}, {VK_DOWN, 5, 1},  {VK_LEFT, 4, 1}, {VK_UP, 2, 1},
      {VK_UP, 0, 0},    {VK_LEFT, 0, 0}, {VK_UP, 0, 0},    {VK_NEXT, 0, 2}, {VK_NEXT, 0, 3},
      {VK_PRIOR, 0, 1}, {VK_RIGHT, 1, 0},  // back into view
      {VK_DOWN, 3, 0},  {VK_DOWN, 5, 1}, {VK_DOWN, 7, 2},  {VK_DOWN, 9, 3}, {VK_DOWN, 9, 3},
      {VK_RIGHT, 9, 3},
  };
  int selected = -1;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.vk << " to " << s.selected);
    filertest::Drawn().clear();
    MSG msg = {w.hwnd, WM_KEYDOWN, s.vk, 1, 0, {}};
    EXPECT_TRUE(TranslateAccelerator(w.hwnd, LoadAccelerators(0, kFilerKeysName), &msg));
    Drain();
    ASSERT_NE(w.HotCell(), -1);
    EXPECT_EQ(w.PositionOf(w.HotCell()), s.selected);
    EXPECT_EQ(w.ScrollRow(), s.row);
    if (s.selected == selected) continue;
    selected = s.selected;
    // The newly selected cell's name is drawn in the caption colours.
    bool highlighted = false;
    for (const filertest::DrawnText& t : filertest::Drawn())
      highlighted |= t.text == EntryAt(w.List(), selected)->name &&
                     t.color == GetSysColor(COLOR_CAPTIONTEXT);
    EXPECT_TRUE(highlighted);
  }
  MSG enter = {w.hwnd, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
  EXPECT_TRUE(TranslateAccelerator(w.hwnd, LoadAccelerators(0, kFilerKeysName), &enter));
  EXPECT_EQ(ViewerArgs(), dir + "/j.mag\n");
}

TEST_F(FileDragTest, ADoubleClickOpensTheFileEvenWhenThePressSelectedAnother) {
  FilerWindow& w = Open(dir + "/a.mag");
  SetClient(300, 200);
  Mouse(WM_LBUTTONDOWN, 0);
  Mouse(WM_LBUTTONUP, 0);
  Mouse(WM_LBUTTONDBLCLK, 1);
  EXPECT_EQ(ViewerArgs(), dir + "/b.mag\n");
  EXPECT_EQ(w.HotCell(), 0);
}

TEST_F(FileDragTest, APressAndReleaseOnlySelectsTheCell) {
  FilerWindow& w = Open(dir + "/a.mag");
  SetClient(300, 200);
  MakeTarget(true);
  Mouse(WM_LBUTTONDOWN, 2);
  EXPECT_EQ(w.HotCell(), 2);
  EXPECT_TRUE(w.DragArmed());
  Mouse(WM_LBUTTONUP, 2);
  EXPECT_FALSE(w.DragArmed());
  // Moving after the release drags nothing.
  Mouse(WM_MOUSEMOVE, 2);
  EXPECT_TRUE(TakeDrop().empty());
  EXPECT_EQ(ViewerArgs(200), "");
  // A press beside the files changes nothing.
  Mouse(WM_LBUTTONDOWN, 3);
  EXPECT_EQ(w.HotCell(), 2);
  EXPECT_FALSE(w.DragArmed());
}

TEST_F(FileDragTest, DraggingDropsTheSelectedFileOnAWindowThatTakesFiles) {
  FilerWindow& w = Open(dir + "/a.mag");
  SetClient(300, 200);
  MakeTarget(true);
  Mouse(WM_LBUTTONDOWN, 1);
  Mouse(WM_MOUSEMOVE, 1);  // the first move starts the drag
  EXPECT_FALSE(w.DragArmed());
  // The drop block: file list at 8, the point (10, 20) inside the client
  // area, the path and two NULs.
  std::string path = dir + "/b.mag";
  test::Bytes expected = {8, 0, 10, 0, 20, 0, 0, 0};
  expected.insert(expected.end(), path.begin(), path.end());
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(TakeDrop(), expected);
  EXPECT_EQ(ViewerArgs(200), "");
}

TEST_F(FileDragTest, AReleaseTheFilerDidNotSeeLeavesNothingToDrag) {
  FilerWindow& w = Open(dir + "/a.mag");
  SetClient(300, 200);
  MakeTarget(true);
  Mouse(WM_LBUTTONDOWN, 1);
  user::TheNullDriver().SetKeyDown(VK_LBUTTON, false);  // let go outside the window
  Mouse(WM_MOUSEMOVE, 1);
  EXPECT_FALSE(w.DragArmed());
  EXPECT_TRUE(TakeDrop().empty());
}

TEST_F(FileDragTest, AWindowThatTakesNoFilesGetsNoDrop) {
  Open(dir + "/a.mag");
  SetClient(300, 200);
  MakeTarget(false);
  Mouse(WM_LBUTTONDOWN, 1);
  Mouse(WM_MOUSEMOVE, 1);
  EXPECT_TRUE(TakeDrop().empty());
}

TEST_F(FileDragTest, InSingleClickModeHoverHighlightsAndAPressOpens) {
  Setting("SingleClick", "1");
  FilerWindow& w = Open(dir + "/a.mag");
  SetClient(300, 200);
  Mouse(WM_MOUSEMOVE, 1);
  EXPECT_EQ(w.HotCell(), 1);
  EXPECT_EQ(GetCapture(), w.hwnd);  // so that leaving the window is seen
  Mouse(WM_MOUSEMOVE, 2);
  EXPECT_EQ(w.HotCell(), 2);
  // Leaving the window removes the highlight.
  SendMessage(w.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-5)));
  EXPECT_EQ(w.HotCell(), -1);
  EXPECT_EQ(GetCapture(), 0);
  Mouse(WM_LBUTTONDOWN, 2);
  EXPECT_EQ(ViewerArgs(), dir + "/c.mag\n");
}

}  // namespace
