/*
 * Runs application objects from construction to the return of Run, checking which virtual steps
 * are called, in what order, and what is left in exitCode and mainWindow. Nothing outside ends the
 * loop, so each run arranges its own end while the main window is set up, by posting a message or
 * a quit. The DestroyMainWindow overrides sample the window before they hand on to the base,
 * because mainWindow is null afterwards. Most of the evidence is the shared log, which the fixture
 * empties before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework.h"
#include "resources.h"
#include "message_log.h"

using test::Entry;
using test::ExpectLog;
using test::FrameworkTest;
using test::Log;
using test::LoggedChild;
using test::LoggedWindow;

namespace {

// Values from WM_USER up are private to a window class, so neither one collides with a system
// message that the default handling would act on.
constexpr UINT kCloseYourself = WM_USER + 1;
constexpr UINT kQuitWithThree = WM_USER + 2;

// A main window that closes itself (or quits with 3) when it receives the
// message its OnCreate posted.
class SelfClosingWindow : public LoggedWindow {
 public:
  explicit SelfClosingWindow(UINT message) : LoggedWindow(nullptr, "main"), request(message) {}
  void OnCreate() override {
    LoggedWindow::OnCreate();
    // Posted, not sent: the message waits until Run's loop takes it, so the window closes from
    // inside the loop and not in the middle of its own creation.
    PostMessage(hwnd, request, 0, 0);
  }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The base logs first, so the WndProc entry stands ahead of the entries that Close causes. The
    // result is kept in a local because the window is gone once Close returns.
    LRESULT result = LoggedWindow::WndProc(message, wParam, lParam);
    if (message == kCloseYourself) Close();
    if (message == kQuitWithThree) PostQuitMessage(3);
    return result;
  }
  UINT request;
};

class LoggedApp : public KApplication {
 public:
  // prev decides whether InitApplication runs: 0 lets it run, and a nonzero value such as 5 skips
  // it.
  LoggedApp(HINSTANCE prev, int show, UINT message)
      : KApplication("Test", 1, prev, const_cast<char*>("a b"), show), request(message) {}
  void InitApplication() override { Log().push_back({"InitApplication"}); }
  void InitMainWindow() override {
    Log().push_back({"InitMainWindow"});
    mainWindow = new SelfClosingWindow(request);
  }
  void DestroyMainWindow() override {
    Log().push_back({"DestroyMainWindow"});
    // The handle is copied out so that tests can still ask about the window after Run, when
    // mainWindow is null.
    mainHwnd = mainWindow->hwnd;
    mainWasIconic = IsIconic(mainHwnd);
    mainAliveThen = IsWindow(mainHwnd);
    KApplication::DestroyMainWindow();
  }
  UINT request;
  HWND mainHwnd = 0;
  BOOL mainWasIconic = FALSE;
  BOOL mainAliveThen = FALSE;
};

}  // namespace

using KApplicationTest = FrameworkTest;

TEST_F(KApplicationTest, ConstructorKeepsItsArgumentsAndIsTheApplication) {
  EXPECT_EQ(GetApp(), nullptr);
  char cmdLine[] = "-x file.mag";
  {
    KApplication app("Kova", 7, 0, cmdLine, SW_SHOWMINIMIZED);
    EXPECT_EQ(GetApp(), &app);
    EXPECT_STREQ(app.name, "Kova");
    EXPECT_EQ(app.hInstance, 7);
    EXPECT_EQ(app.hPrevInstance, 0);
    // On two char pointers EXPECT_EQ compares addresses, so this checks that the application keeps
    // the caller's pointer and makes no copy.
    EXPECT_EQ(app.cmdLine, cmdLine);
    EXPECT_EQ(app.cmdShow, SW_SHOWMINIMIZED);
    EXPECT_EQ(app.mainWindow, nullptr);
    EXPECT_EQ(app.exitCode, 0);
  }
  // The destructor ran at the closing brace and must have cleared the global pointer, or the next
  // test would find a dangling application.
  EXPECT_EQ(GetApp(), nullptr);
}

TEST_F(KApplicationTest, RunCreatesTheMainWindowLoopsAndDestroysItOnceAfterTheLoop) {
  LoggedApp app(0, SW_SHOWMINIMIZED, kCloseYourself);
  app.Run();
  Log().push_back({"Run returned"});
  // Operations pass the filter whatever the message list says, so the missing OnPaint is checked
  // too: the window opens minimized. WM_QUIT is listed without an expected entry, which shows that
  // it never reaches the window procedure.
  ExpectLog({kCloseYourself, WM_DESTROY, WM_QUIT},
            {{"InitApplication"},
             {"InitMainWindow"},
             {"OnCreate"},
             {"bound", kCloseYourself},
             {"WndProc", kCloseYourself},
             {"bound", WM_DESTROY},
             {"OnDestroy"},
             {"DestroyMainWindow"},
             {"Run returned"}});
  EXPECT_FALSE(app.mainAliveThen);  // the loop ended with the window gone
  EXPECT_EQ(app.mainWindow, nullptr);
  EXPECT_EQ(app.exitCode, 0);
}

TEST_F(KApplicationTest, TheMainWindowOpensAsTheProgramWasStarted) {
  class KeepOpen : public LoggedApp {
   public:
    KeepOpen() : LoggedApp(0, SW_SHOWMINIMIZED, kQuitWithThree) {}
  };
  KeepOpen app;
  app.Run();
  EXPECT_TRUE(app.mainWasIconic);
  // PostQuitMessage(3) ends the loop without touching the window, so DestroyMainWindow still finds
  // it alive and has to take it down.
  EXPECT_TRUE(app.mainAliveThen);  // WM_QUIT came from elsewhere
  EXPECT_FALSE(IsWindow(app.mainHwnd));
  EXPECT_EQ(app.exitCode, 3);
}

TEST_F(KApplicationTest, InitApplicationRunsOnlyWithoutAPreviousInstance) {
  LoggedApp app(5, SW_SHOW, kCloseYourself);
  app.Run();
  // With an empty message list the entries of the window procedures drop out and only operations
  // are compared. OnPaint appears here because SW_SHOW opens the window at full size.
  ExpectLog({}, {{"InitMainWindow"}, {"OnCreate"}, {"OnPaint"}, {"OnDestroy"}, {"DestroyMainWindow"}});
}

TEST_F(KApplicationTest, TheDefaultMainWindowIsAPlainWindow) {
  class Probe : public KApplication {
   public:
    Probe() : KApplication("Probe", 1, 0, const_cast<char*>(""), SW_SHOW) {}
    void InitMainWindow() override {
      KApplication::InitMainWindow();
      parentWasNull = mainWindow->parent == nullptr;
      title = mainWindow->title;
      PostQuitMessage(0);  // ends the loop at once
    }
    void DestroyMainWindow() override {
      hwnd = mainWindow->hwnd;
      className = mainWindow->GetClassName();
      KApplication::DestroyMainWindow();
    }
    bool parentWasNull = false;
    const char* title = nullptr;
    const char* className = nullptr;
    HWND hwnd = 0;
  };
  Probe app;
  app.Run();
  EXPECT_TRUE(app.parentWasNull);
  EXPECT_STREQ(app.title, "");
  EXPECT_STREQ(app.className, "_KWindow:Class");
  EXPECT_FALSE(IsWindow(app.hwnd));  // deleting the object took the window down
  EXPECT_EQ(app.mainWindow, nullptr);
}

// Keys for the main window and its children become the commands of the
// application's accelerators; other windows (an owned popup) get their keys.
TEST_F(KApplicationTest, TheLoopTurnsTheMainWindowsKeysIntoItsCommands) {
  static constexpr ACCEL kKeys[] = {{0, VK_F5, 300}};
  static constexpr AcceleratorResource kTables[] = {{"ACCEL_TEST", kKeys}};
  // Registering replaces the program's tables for whatever runs later, so the old set is kept and
  // put back at the end.
  const ResourceTable saved = ProgramResources();
  RegisterResources({.accelerators = kTables});
  class MainWithOthers : public LoggedWindow {
   public:
    MainWithOthers() : LoggedWindow(nullptr, "main") {}
    ~MainWithOthers() override {
      // This object owns both windows. The pointers start as null, so the deletes do no harm if
      // OnCreate never ran.
      delete child;
      delete popup;
    }
    void OnCreate() override {
      child = new LoggedChild(this, 1);
      child->Create(SW_SHOW);
      popup = new LoggedWindow(this, "popup");
      // The style must be set before Create reads it. With WS_POPUP the parent becomes an owner,
      // so this window is not a child of the main one.
      popup->style = WS_POPUP;
      popup->Create(SW_SHOW);
      // Posted messages keep their order, so all three keys are handled before the close request
      // that follows. The keys for the main window and the child give two commands with id 300,
      // and the popup's key stays a WM_KEYDOWN.
      for (HWND target : {hwnd, child->hwnd, popup->hwnd}) PostMessage(target, WM_KEYDOWN, VK_F5, 1);
      PostMessage(hwnd, kCloseYourself, 0, 0);
    }
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      LRESULT result = LoggedWindow::WndProc(message, wParam, lParam);
      if (message == kCloseYourself) Close();
      return result;
    }
    LoggedChild* child = nullptr;
    LoggedWindow* popup = nullptr;
  };
  class KeyedApp : public KApplication {
   public:
    KeyedApp() : KApplication("Test", 1, 0, const_cast<char*>(""), SW_SHOWNORMAL) {}
    void InitMainWindow() override {
      mainWindow = new MainWithOthers;
      accelerators = LoadAccelerators(hInstance, "ACCEL_TEST");
    }
  } app;
  app.Run();
  auto count = [](const Entry& e) { return std::count(Log().begin(), Log().end(), e); };
  EXPECT_EQ(count({"OnCommand", 300}), 2);        // the main window's key and its child's
  EXPECT_EQ(count({"WndProc", WM_KEYDOWN}), 1);   // the popup's
  RegisterResources(saved);
}
