// The viewer's keys: every key is a command shown in the menu, and keys
// pressed at the main window, as its message loop takes them, do what the
// command does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "command_table.h"
#include "desktop_section.h"
#include "image_view.h"
#include "save_dialog.h"
#include "user/driver.h"
#include "viewer_fixture.h"

namespace test {
namespace {

HACCEL ViewerKeys() { return LoadAccelerators(GetProgramInstance(), kViewerKeysName); }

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

// The keys of the file commands, pressed with a picture shown: each does
// what its menu item does, and keys without a command change nothing.
TEST_F(ViewerKeysTest, TheFileKeysDoWhatTheirMenuItemsDo) {
  WriteMag(File("a.mag"), 64, 40);
  WriteMag(File("b.mag"), 64, 40);
  Open(File("a.mag"));
  FileAnswerHost host;  // every file dialog is cancelled
  test::ReplaceSection(&user::DesktopHost::dialogs, &host);
  RegisterDialogs(std::span(&kSaveDialogTemplate, 1));
  const std::string title = Title();


  std::string caption;
  RunWithDialog(window->hwnd, [&] { Press('S', true); }, {[&](HWND dialog) {
                  char text[64] = "";
                  GetWindowText(dialog, text, sizeof text);
                  caption = text;
                  EndDialog(dialog, IDCANCEL);
                }});
  EXPECT_EQ(caption, "MAGで保存");

  Press('O', true);
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(host.seen.title, "オープン");

  user::TheClipboardHost().Clear();
  Press('C', true);
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  Press('V', true);
  EXPECT_EQ(Title(), "Kova - " + File("notitle.mag"));

  // O without Ctrl, Ctrl with an arrow and Escape are no commands.
  ASSERT_EQ(window->OpenPath(File("a.mag").c_str()), 1);
  const std::pair<WORD, bool> noCommands[] = {{'O', false}, {VK_RIGHT, true}, {VK_ESCAPE, false}};
  for (const auto& [vk, ctrl] : noCommands) {
    SCOPED_TRACE(vk);
    Press(vk, ctrl);
    EXPECT_EQ(window->currentIndex, 0);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(FindWindow("KovaFull", nullptr), 0);
  }
  test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
  user::TheClipboardHost().Clear();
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
  for (int i = 0; i < 4; ++i) WriteMag(File(test::Numbered("p", i, ".mag")), 64, 1600);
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

TEST_F(ViewerKeysTest, EnterOrF11OpensTheEnlargedFullScreenAndEscapeLeavesIt) {
  WriteMag(File("a.mag"), 64, 40);
  Open(File("a.mag"));
  for (WORD key : {VK_RETURN, VK_F11}) {
    SCOPED_TRACE(key);
    Press(key);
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
