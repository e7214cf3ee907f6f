// Dialogs under openbox: the window manager lets a dialog be moved and
// closed, never resized or maximised. What openbox allows is read from the
// X server. openbox offers minimise on every dialog whatever its hints say
// (it ignores the Motif function hints by design) and minimises the owner
// with it: a dialog minimised there shows again at once, with its owner.
#include <QApplication>
#include <QDialog>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "qt_test_support.h"
#include "wm_support.h"

namespace {

using qttest::Pump;

constexpr auto kFrameWait = std::chrono::seconds(5);

class DialogFrameTest : public qttest::QtWindowTest {
 protected:
  void SetUp() override {
    if (!wmtest::SkipReason().empty()) GTEST_SKIP() << wmtest::SkipReason();
    QtWindowTest::SetUp();
  }
  // What openbox allows on window once it has mapped it (bounded wait).
  std::vector<std::string> Allowed(const QWidget& window) {
    std::vector<std::string> actions;
    auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (actions.empty() && std::chrono::steady_clock::now() < deadline) {
      Pump();
      actions = x11_.AllowedActions(window);
    }
    return actions;
  }
  static void ExpectMovedAndClosedOnly(const std::vector<std::string>& actions) {
    auto has = [&](const char* a) {
      return std::find(actions.begin(), actions.end(), a) != actions.end();
    };
    EXPECT_TRUE(has("_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(has("_NET_WM_ACTION_MOVE"));
    for (const char* a : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                          "_NET_WM_ACTION_MAXIMIZE_VERT"})
      EXPECT_FALSE(has(a)) << a;
  }
  wmtest::XServer x11_;
};

TEST_F(DialogFrameTest, AProgramsDialogIsNeitherResizedNorMaximised) {
  HWND owner = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW);
  // As the dialog manager makes a dialog window: at 1 x 1 first, then
  // moved to its place and size.
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, qttest::kPlainClass, "dialog",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1, 1, owner, 0, 0,
                               nullptr);
  ASSERT_NE(dialog, 0);
  windows_.push_back(dialog);
  MoveWindow(dialog, 60, 60, 240, 160, FALSE);
  ShowWindow(dialog, SW_SHOW);
  ExpectMovedAndClosedOnly(Allowed(*Host(dialog)));
  // The owner, a main window, keeps its actions.
  std::vector<std::string> main = Allowed(*Host(owner));
  EXPECT_NE(std::find(main.begin(), main.end(), "_NET_WM_ACTION_MINIMIZE"), main.end());
}

TEST_F(DialogFrameTest, AMinimisedDialogShowsAgainWithItsOwner) {
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "needs xdotool";
  HWND owner = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW);
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, qttest::kPlainClass, "dialog",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1, 1, owner, 0, 0,
                               nullptr);
  windows_.push_back(dialog);
  MoveWindow(dialog, 60, 60, 240, 160, FALSE);
  ShowWindow(dialog, SW_SHOW);
  ASSERT_FALSE(Allowed(*Host(dialog)).empty());
  // The window manager's minimise, as its button or menu asks for it.
  pid_t pid = fork();
  if (pid == 0) {
    std::string id = std::to_string(Host(dialog)->winId());
    execlp("xdotool", "xdotool", "windowminimize", id.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Seen minimised for a moment, or not at all; then both show.
  auto settled = [&] { return !x11_.Iconic(*Host(dialog)) && !x11_.Iconic(*Host(owner)); };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < deadline) Pump();
  deadline = std::chrono::steady_clock::now() + kFrameWait;
  while (!settled() && std::chrono::steady_clock::now() < deadline) Pump();
  EXPECT_FALSE(x11_.Iconic(*Host(dialog)));
  EXPECT_FALSE(x11_.Iconic(*Host(owner)));
  EXPECT_FALSE(IsIconic(owner));
}

// The desktop's message box, read while it waits for its answer.
std::vector<std::string> g_boxActions;
wmtest::XServer* g_x11 = nullptr;
void ReadBoxAndClose(HWND hwnd, UINT, UINT id, DWORD) {
  QWidget* box = QApplication::activeModalWidget();
  if (box == nullptr) return;
  g_boxActions = g_x11->AllowedActions(*box);
  if (g_boxActions.empty()) return;  // not mapped yet
  KillTimer(hwnd, id);
  static_cast<QDialog*>(box)->done(0);
}

TEST_F(DialogFrameTest, AMessageBoxIsNeitherResizedNorMaximised) {
  HWND owner = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW);
  g_boxActions.clear();
  g_x11 = &x11_;
  SetTimer(owner, 1, 50, ReadBoxAndClose);
  MessageBox(owner, "text", "Kova", MB_ICONINFORMATION);
  g_x11 = nullptr;
  ExpectMovedAndClosedOnly(g_boxActions);
}

}  // namespace
