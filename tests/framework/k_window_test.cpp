/*
 * Checks how a window object is tied to its system window, which messages reach the object and how
 * the tie ends. Create makes the window and stores the object's address in window long 0; a
 * message that finds no object there gets the default handling. Ending has two routes:
 * DestroyWindow and Close reach a bound object through WM_DESTROY, while Destroy unbinds before
 * the system window goes. Tests that open a window make an App first, so it outlives them. Where
 * only later messages matter, the shared log is cleared after the setup.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework.h"
#include "message_log.h"

using test::Entry;
using test::ExpectLog;
using test::FrameworkTest;
using test::Log;
using test::LoggedChild;
using test::LoggedWindow;

namespace {

// An application object for windows that need one; cmdShow as given.
struct App : KApplication {
  explicit App(int show = SW_SHOWNORMAL)
      : KApplication("Test", 1, 0, const_cast<char*>(""), show) {}
};

// Reads one pixel in client coordinates. The colour is fetched before the DC is released, and each
// GetDC needs its ReleaseDC.
COLORREF ClientPixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

// Paints straight into the client area without invalidating it, so the colour stays until
// something erases or paints over it.
void FillClient(HWND hwnd, COLORREF colour) {
  HDC dc = GetDC(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(hwnd, dc);
}

}  // namespace

using KWindowTest = FrameworkTest;

TEST_F(KWindowTest, ConstructorDefaults) {
  KWindow w(nullptr, "title");
  EXPECT_EQ(w.hwnd, 0);
  EXPECT_EQ(w.parent, nullptr);
  EXPECT_EQ(w.kind, kKindWindow);
  EXPECT_EQ(w.state, kStateUnbound);
  EXPECT_EQ(w.style, 0x00CF0000u);
  EXPECT_EQ(w.exStyle, 0u);
  // The fields are 16 bits wide and signed, so the expected value needs the cast: it becomes
  // -32768, while a plain 0x8000 is 32768 and would never compare equal.
  EXPECT_EQ(w.x, static_cast<int16_t>(0x8000));
  EXPECT_EQ(w.y, static_cast<int16_t>(0x8000));
  EXPECT_EQ(w.width, static_cast<int16_t>(0x8000));
  EXPECT_EQ(w.height, static_cast<int16_t>(0x8000));
  EXPECT_EQ(w.createParam, nullptr);
  EXPECT_STREQ(w.title, "title");
  // The same answer as the bare KObject gives below.
  EXPECT_EQ(w.Execute(), -1);
  EXPECT_STREQ(w.GetClassName(), "_KWindow:Class");

  KSWindow child(&w, 7);
  EXPECT_EQ(child.parent, &w);
  EXPECT_EQ(child.childId, 7);
  EXPECT_EQ(child.style, 0x50000000u);
  EXPECT_EQ(child.x, 0);
  EXPECT_EQ(child.y, 0);
  EXPECT_EQ(child.width, 0);
  EXPECT_EQ(child.height, 0);
  EXPECT_STREQ(child.title, "");
  EXPECT_STREQ(child.GetClassName(), "_KSWindow:Class");

  KObject root(nullptr);
  EXPECT_EQ(root.kind, 0);
  EXPECT_EQ(root.Execute(), -1);
  EXPECT_EQ(root.Create(SW_SHOW), 0);
}

TEST_F(KWindowTest, WindowClassDefaults) {
  App app;
  KWindow w(nullptr, "");
  WNDCLASS wc;
  // Filling the structure with junk exposes any field that GetWindowClass forgets. Starting from
  // zeros, the checks for cbClsExtra 0 and a null menu name would pass by accident.
  std::memset(&wc, 0xAB, sizeof wc);
  w.GetWindowClass(&wc);
  EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(wc.lpfnWndProc, &KWINDOWPROC);
  EXPECT_EQ(wc.cbClsExtra, 0);
  EXPECT_GE(wc.cbWndExtra, static_cast<int>(sizeof(void*)));  // the object pointer
  // The instance comes from the application object, which App constructs with 1.
  EXPECT_EQ(wc.hInstance, 1);
  EXPECT_EQ(wc.hIcon, LoadIcon(0, IDI_APPLICATION));
  EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_ARROW));
  EXPECT_EQ(wc.hbrBackground, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(wc.lpszMenuName, nullptr);
  EXPECT_STREQ(wc.lpszClassName, "_KWindow:Class");
}

TEST_F(KWindowTest, CreationMessagesReachTheDefaultAndOnCreateRunsOnceAfterThem) {
  App app;
  LoggedWindow w(nullptr, "main");
  EXPECT_EQ(w.Create(SW_SHOW), 1);
  // Create's return value cannot stand in for this check, since it is 1 even when no window was
  // made. ASSERT stops the test before the later lines use a bad handle.
  ASSERT_TRUE(IsWindow(w.hwnd));
  EXPECT_EQ(w.state, kStateBound);
  EXPECT_EQ(GetWindowLong(w.hwnd, 0), reinterpret_cast<LONG_PTR>(&w));
  // Creation (WM_NCCREATE, WM_CREATE) happens before the object is bound;
  // showing and the first paint after it.
  ExpectLog({WM_NCCREATE, WM_CREATE, WM_PAINT},
            {{"unbound", WM_NCCREATE},
             {"unbound", WM_CREATE},
             {"OnCreate"},
             {"bound", WM_PAINT},
             {"OnPaint"}});
  w.Destroy();
}

TEST_F(KWindowTest, MainWindowShowsWithTheApplicationsCmdShowAChildWithItsArgument) {
  struct Case {
    int appCmdShow, argument;
    bool visible, iconic;
  };
  // In each row the argument to Create disagrees with the application's cmdShow, and the
  // application wins. In the second row SW_SHOWMINIMIZED is passed, yet the window opens normal
  // because the application says SW_SHOWNORMAL.
  const Case mains[] = {
      {SW_SHOWMINIMIZED, SW_SHOW, true, true},
      {SW_SHOWNORMAL, SW_SHOWMINIMIZED, true, false},
      {SW_SHOW, SW_HIDE, true, false},
      {SW_HIDE, SW_SHOW, false, false},
  };
  for (const Case& c : mains) {
    App app(c.appCmdShow);
    KWindow w(nullptr, "main");
    w.Create(c.argument);
    EXPECT_EQ(IsWindowVisible(w.hwnd) != 0, c.visible) << c.appCmdShow << " " << c.argument;
    EXPECT_EQ(IsIconic(w.hwnd) != 0, c.iconic) << c.appCmdShow << " " << c.argument;

    KSWindow shown(&w, 1), hidden(&w, 2);
    shown.Create(SW_SHOW);
    hidden.Create(SW_HIDE);
    EXPECT_EQ(GetParent(shown.hwnd), w.hwnd);
    // The style bit is read directly because IsWindowVisible also depends on the parent: in the
    // SW_HIDE row it would report this child as hidden although it was shown.
    EXPECT_TRUE(GetWindowLong(shown.hwnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLong(hidden.hwnd, GWL_STYLE) & WS_VISIBLE);
    shown.Destroy();
    hidden.Destroy();
  }
}

TEST_F(KWindowTest, OnlyTheMainWindowsDestructionPostsQuit) {
  App app;
  // Allocated on the heap because DestroyMainWindow deletes the main window.
  auto* main = new LoggedWindow(nullptr, "main");
  app.mainWindow = main;
  main->Create(SW_SHOW);
  LoggedWindow other(nullptr, "other");
  other.Create(SW_SHOW);
  LoggedChild child(main, 3);
  child.Create(SW_SHOW);
  // Empties the queue of what creation left there, so that a WM_QUIT found later can only come
  // from the destruction.
  test::DrainQueue();

  Log().clear();
  // DestroyWindow bypasses the object's Destroy, so WM_DESTROY arrives while the object is still
  // bound and OnDestroy runs from the message. Its TRUE answer then unbinds the object.
  DestroyWindow(child.hwnd);
  DestroyWindow(other.hwnd);
  ExpectLog({WM_DESTROY}, {{"bound", WM_DESTROY}, {"OnDestroy"}, {"bound", WM_DESTROY}, {"OnDestroy"}});
  EXPECT_FALSE(test::DrainQueue());
  for (auto* w : {static_cast<KWindow*>(&child), static_cast<KWindow*>(&other)})
    EXPECT_EQ(w->state, kStateUnbound);

  // Starts at -1 so that the 0 checked below must have come from WM_QUIT.
  int exitCode = -1;
  main->Close();
  EXPECT_EQ(main->state, kStateUnbound);
  EXPECT_TRUE(test::DrainQueue(&exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(main->destroyCalls, 1);
  app.DestroyMainWindow();
  EXPECT_EQ(app.mainWindow, nullptr);
}

TEST_F(KWindowTest, AnOnDestroyAnsweringFalseKeepsTheObjectBoundAndTheLoopRunning) {
  App app;
  auto* main = new LoggedWindow(nullptr, "main");
  app.mainWindow = main;
  main->onDestroyResult = FALSE;
  main->Create(SW_SHOW);
  HWND hwnd = main->hwnd;
  // The system window goes whatever OnDestroy answers. FALSE only stops what follows: the object
  // keeps its state and its now stale hwnd, and no WM_QUIT is posted.
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(main->state, kStateBound);
  EXPECT_EQ(main->hwnd, hwnd);
  EXPECT_EQ(main->destroyCalls, 1);
  EXPECT_FALSE(test::DrainQueue());
  // Still bound: deleting it goes through Destroy and OnDestroy once more.
  app.DestroyMainWindow();
}

TEST_F(KWindowTest, DestroyUnbindsFirstSoOnDestroyRunsOnce) {
  App app;
  LoggedWindow w(nullptr, "w");
  w.Destroy();  // unbound: nothing happens
  EXPECT_EQ(w.destroyCalls, 0);
  w.Create(SW_SHOW);
  HWND hwnd = w.hwnd;
  Log().clear();
  w.Destroy();
  // The order is reversed compared with DestroyWindow: OnDestroy runs first, called by Destroy
  // itself, and WM_DESTROY then finds no object, so it cannot trigger a second call.
  ExpectLog({WM_DESTROY}, {{"OnDestroy"}, {"unbound", WM_DESTROY}});
  EXPECT_EQ(w.state, kStateUnbound);
  EXPECT_FALSE(IsWindow(hwnd));
  w.Destroy();
  EXPECT_EQ(w.destroyCalls, 1);
}

TEST_F(KWindowTest, DestroyOfTheMainWindowDoesNotQuit) {
  // The WM_DESTROY that follows Destroy finds no object, so nothing posts
  // WM_QUIT: owners that take the main window down this way end the loop
  // themselves.
  App app;
  auto* main = new LoggedWindow(nullptr, "main");
  app.mainWindow = main;
  main->Create(SW_SHOW);
  main->Destroy();
  EXPECT_FALSE(test::DrainQueue());
  app.DestroyMainWindow();
}

TEST_F(KWindowTest, TheDestructorTakesABoundWindowDown) {
  App app;
  HWND hwnd;
  {
    KWindow w(nullptr, "w");
    w.Create(SW_SHOW);
    hwnd = w.hwnd;
    ASSERT_TRUE(IsWindow(hwnd));
  }
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(KWindowTest, TheWindowProcedureRoutesThreeMessagesAndPassesTheRest) {
  App app;
  LoggedWindow w(nullptr, "w");
  w.Create(SW_SHOW);
  test::DrainQueue();
  Log().clear();
  EXPECT_EQ(SendMessage(w.hwnd, WM_COMMAND, 101, MAKELPARAM(5, 7)), 0);
  // The object gets lParam whole, not split into its halves: 5 in the low word and 7 in the high
  // word make 0x00070005.
  EXPECT_EQ(w.lastCommandLParam, MAKELONG(5, 7));
  InvalidateRect(w.hwnd, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT at once, but only if some area is invalid, hence the
  // InvalidateRect before it. As SendMessage does not wait in the queue either, the log follows
  // the order of these calls.
  UpdateWindow(w.hwnd);
  SendMessage(w.hwnd, WM_USER + 5, 1, 2);
  SendMessage(w.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10));
  ExpectLog({WM_COMMAND, WM_PAINT, WM_USER + 5, WM_SIZE},
            {{"bound", WM_COMMAND},
             {"OnCommand", 101},
             {"bound", WM_PAINT},
             {"OnPaint"},
             {"bound", WM_USER + 5},
             {"WndProc", WM_USER + 5},
             {"bound", WM_SIZE},
             {"WndProc", WM_SIZE}});
  // Without a bound object the default handling answers.
  HWND plain = CreateWindowEx(0, "LoggedWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 1,
                              nullptr);
  // The class is known because w.Create registered it, but no object was stored for this window,
  // so its window long 0 is zero and the log says "unbound".
  ASSERT_TRUE(IsWindow(plain));
  Log().clear();
  SendMessage(plain, WM_COMMAND, 1, 0);
  // Calls KWINDOWPROC directly, past the logging procedure, to compare its answer with that of the
  // system default.
  EXPECT_EQ(KWINDOWPROC(plain, WM_NCHITTEST, 0, 0), DefWindowProc(plain, WM_NCHITTEST, 0, 0));
  ExpectLog({WM_COMMAND}, {{"unbound", WM_COMMAND}});
  DestroyWindow(plain);
  w.Destroy();
}

TEST_F(KWindowTest, ASWindowNeverErasesItsBackground) {
  App app;
  KWindow parent(nullptr, "parent");
  parent.width = 200;
  parent.height = 100;
  parent.Create(SW_SHOW);
  KSWindow child(&parent, 1);
  child.Create(SW_SHOW);
  // A KSWindow starts with zero width and height, so it needs a size before it has pixels to test.
  MoveWindow(child.hwnd, 0, 0, 40, 30, TRUE);
  // A plain KWindow child for comparison: the default erases with the class
  // brush (white).
  KWindow plain(&parent, "");
  // A KWindow has a top-level style by default; this must change before Create. Starting at x 50
  // keeps it clear of the other child, which covers 0 to 40.
  plain.style = WS_CHILD | WS_VISIBLE;
  plain.x = 50;
  plain.width = 40;
  plain.height = 30;
  plain.y = 0;
  plain.Create(SW_SHOW);
  test::DrainQueue();

  const COLORREF red = RGB(255, 0, 0);
  for (HWND hwnd : {child.hwnd, plain.hwnd}) {
    FillClient(hwnd, red);
    // TRUE asks for an erase with the next paint, which UpdateWindow then forces. Red that
    // survives means that nothing was erased.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }
  // 0 is the reply that tells the system the background was not erased.
  EXPECT_EQ(SendMessage(child.hwnd, WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(ClientPixel(child.hwnd, 5, 5), red);
  EXPECT_EQ(ClientPixel(plain.hwnd, 5, 5), RGB(255, 255, 255));
  child.Destroy();
  plain.Destroy();
  parent.Destroy();
}

TEST_F(KWindowTest, ASecondWindowOfAClassRegistersAgainAndIsCreated) {
  App app;
  KWindow first(nullptr, "first"), second(nullptr, "second");
  first.Create(SW_SHOW);
  WNDCLASS wc;
  first.GetWindowClass(&wc);
  // Registering a name that already exists returns 0, so Create must not take this result as a
  // reason to stop.
  EXPECT_EQ(RegisterClass(&wc), 0);  // what the second Create meets
  second.Create(SW_SHOW);
  ASSERT_TRUE(IsWindow(first.hwnd));
  ASSERT_TRUE(IsWindow(second.hwnd));
  EXPECT_NE(first.hwnd, second.hwnd);
  // Both windows share one class, yet each carries its own object pointer, because the extra bytes
  // belong to the window.
  EXPECT_EQ(GetWindowLong(first.hwnd, 0), reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(GetWindowLong(second.hwnd, 0), reinterpret_cast<LONG_PTR>(&second));
}

TEST_F(KWindowTest, AFailedCreationIsNotReported) {
  // A class that cannot be registered: CreateWindowEx finds no class.
  class Unregistrable : public LoggedWindow {
   public:
    Unregistrable() : LoggedWindow(nullptr, "") {}
    const char* GetClassName() override { return "Unregistrable"; }
    void GetWindowClass(WNDCLASS* wc) override {
      LoggedWindow::GetWindowClass(wc);
      // Set after the base has filled the structure, which would otherwise overwrite it. Without a
      // name the registration fails, and the creation after it fails too.
      wc->lpszClassName = nullptr;
    }
  };
  App app;
  Unregistrable w;
  // Create answers 1, binds the object and calls OnCreate even though there is no window. A caller
  // that needs to know must look at hwnd, which is 0.
  EXPECT_EQ(w.Create(SW_SHOW), 1);
  EXPECT_EQ(w.hwnd, 0);
  EXPECT_EQ(w.state, kStateBound);
  ExpectLog({}, {{"OnCreate"}});
}
