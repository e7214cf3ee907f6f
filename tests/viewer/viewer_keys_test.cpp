// The viewer's keys: the table of keys and commands, the keys shown in the
// menu, and keys pressed at the main window as its message loop takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command_table.h"
#include "image_view.h"
#include "user/driver.h"
#include "viewer_fixture.h"

namespace test {
namespace {

// A window that notes the commands it receives.
WORD g_command = 0;
WORD g_fromKey = 0;
LRESULT RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_command = wParam;
    g_fromKey = HIWORD(static_cast<DWORD>(lParam));
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HACCEL ViewerKeys() { return LoadAccelerators(GetProgramInstance(), kViewerKeysName); }

// TranslateAccelerator with the viewer's keys for a key-down with or
// without Ctrl; the command sent, 0 for none.
WORD CommandOf(HWND recorder, WORD vk, bool ctrl) {
  g_command = 0;
  user::TheNullDriver().SetKeyDown(VK_CONTROL, ctrl);
  MSG msg = {recorder, WM_KEYDOWN, vk, 1, 0, {}};
  TranslateAccelerator(recorder, ViewerKeys(), &msg);
  user::TheNullDriver().SetKeyDown(VK_CONTROL, false);
  return g_command;
}

class ViewerKeysTest : public ViewerTest {
 protected:
  // Presses and releases a key at the focused window, then handles the
  // queue as the program's loop does: keys for the main window and its
  // children through its accelerators first.
  void Press(WORD vk, bool ctrl = false) {
    user::TheNullDriver().SetKeyDown(VK_CONTROL, ctrl);
    user::OnKey(window->hwnd, true, vk, 0, false);
    user::OnKey(window->hwnd, false, vk, 0, false);
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
      HWND main = window->hwnd;
      if ((msg.hwnd == main || IsChild(main, msg.hwnd)) &&
          TranslateAccelerator(main, ViewerKeys(), &msg))
        continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    user::TheNullDriver().SetKeyDown(VK_CONTROL, false);
  }
};

TEST_F(ViewerKeysTest, EachKeySendsItsCommand) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = RecordCommands;
  wc.lpszClassName = "KeysTest:Recorder";
  RegisterClass(&wc);
  HWND recorder = CreateWindow(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  struct Case {
    WORD vk;
    bool ctrl;
    WORD command;  // 0: none
  } cases[] = {
      {VK_RIGHT, false, kCmdNext},          {VK_NEXT, false, kCmdNext},
      {VK_SPACE, false, kCmdNext},          {VK_LEFT, false, kCmdPrevious},
      {VK_PRIOR, false, kCmdPrevious},      {VK_BACK, false, kCmdPrevious},
      {VK_HOME, false, kCmdFirst},          {VK_END, false, kCmdLast},
      {VK_UP, false, kCmdScrollUp},         {VK_DOWN, false, kCmdScrollDown},
      {VK_RETURN, false, kCmdFullScreenEnlarge}, {VK_F11, false, kCmdFullScreenEnlarge},
      {'O', true, kCmdOpen},                {'S', true, kCmdSave},
      {'C', true, kCmdCopy},                {'V', true, kCmdPaste},
      {'Q', true, kCmdExit},                {VK_F1, false, kCmdHelp},
      {0xBB, false, kCmdZoomIn},            {VK_ADD, false, kCmdZoomIn},
      {0xBD, false, kCmdZoomOut},           {VK_SUBTRACT, false, kCmdZoomOut},
      {'0', false, kCmdZoom1},              {VK_NUMPAD0, false, kCmdZoom1},
      {'0', true, 0},
      {'O', false, 0},                      {VK_RIGHT, true, 0},
      {VK_F10, false, 0},                   {VK_ESCAPE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.vk << (c.ctrl ? " with Ctrl" : ""));
    EXPECT_EQ(CommandOf(recorder, c.vk, c.ctrl), c.command);
    if (c.command) {
      EXPECT_EQ(g_fromKey, 1);
    }
  }
  DestroyWindow(recorder);
  UnregisterClass(wc.lpszClassName, 0);
}

// Every key runs a command of the main window, and a command that has a
// menu item shows its keys there, after a tab.
TEST_F(ViewerKeysTest, EveryKeyIsACommandShownBesideItsMenuItem) {
  ASSERT_EQ(ViewerResources().accelerators.size(), 1u);
  HMENU bar = LoadMenu(GetProgramInstance(), "MENU_00000");
  ASSERT_NE(bar, 0);
  for (const ACCEL& key : ViewerResources().accelerators[0].keys) {
    SCOPED_TRACE(key.cmd);
    EXPECT_NE(FindCommand(key.cmd), nullptr);
    char text[80] = "";
    if (!GetMenuString(bar, key.cmd, text, sizeof text, MF_BYCOMMAND)) {
      EXPECT_TRUE(key.cmd == kCmdScrollUp || key.cmd == kCmdScrollDown);
      continue;
    }
    const char* tab = std::strchr(text, '\t');
    ASSERT_NE(tab, nullptr) << text;
    EXPECT_GT(std::strlen(tab + 1), 0u) << text;
  }
  DestroyMenu(bar);
}

TEST_F(ViewerKeysTest, KeysStepThroughTheListAndScrollThePicture) {
  for (int i = 0; i < 4; ++i) WriteMag(File("p" + std::to_string(i) + ".mag"), 64, 1600);
  Open(File("p1.mag"));
  struct Step {
    WORD vk;
    int16_t index;
  } steps[] = {{VK_RIGHT, 2}, {VK_NEXT, 3},  {VK_SPACE, 3}, {VK_LEFT, 2}, {VK_PRIOR, 1},
               {VK_BACK, 0},  {VK_BACK, 0},  {VK_END, 3},   {VK_HOME, 0}};
  for (const Step& s : steps) {
    Press(s.vk);
    EXPECT_EQ(window->currentIndex, s.index) << s.vk;
  }
  // ↓ and ↑ move the picture as a wheel notch does.
  RECT client;
  GetClientRect(window->view->hwnd, &client);
  ASSERT_TRUE(GetWindowLong(window->view->hwnd, GWL_STYLE) & WS_VSCROLL);
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(window->view->scrollY, 2 * (client.bottom / 8));
  Press(VK_UP);
  EXPECT_EQ(window->view->scrollY, client.bottom / 8);
}

TEST_F(ViewerKeysTest, EnterOpensTheEnlargedFullScreenAndEscapeLeavesIt) {
  WriteMag(File("a.mag"), 64, 40);
  Open(File("a.mag"));
  Press(VK_RETURN);
  HWND full = FindWindow("KovaFull", nullptr);
  ASSERT_NE(full, 0);
  EXPECT_EQ(GetFocus(), full);
  Press(VK_RETURN);  // the full-screen window's keys are its own
  Press(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(full));
  EXPECT_EQ(FindWindow("KovaFull", nullptr), 0);
  // The main window has the keyboard again.
  EXPECT_EQ(GetFocus(), window->hwnd);
}

// Without a picture the keys of the commands that need one do nothing: the
// menu grays them before a key is taken. The others still work.
TEST_F(ViewerKeysTest, WithoutAPictureItsKeysDoNothingAndOthersStillWork) {
  Open();
  ASSERT_FALSE(window->HasImage());
  Press(VK_RETURN);
  EXPECT_EQ(FindWindow("KovaFull", nullptr), 0);
  Press('Q', true);
  EXPECT_EQ(FindWindow(kViewerClassName, nullptr), 0);
}

}  // namespace
}  // namespace test
