// Windows as data: frame and client geometry, scroll bars, menus and the
// system menu, text, window lookup, metrics and the program entry.
#include <cstring>

#include "desktop_section.h"
#include "resources.h"
#include "user_test_support.h"

using namespace usertest;
using user::NullDriver;

namespace {

// Checks windows as state: their geometry, scroll bars, menus, text and cursors, both through the
// API and through what the headless driver was told. The constant tables are the resources the
// Windows fixture registers for each test and withdraws afterwards. Further fixtures put a driver
// with other frame metrics or with two screens in place of the usual one to test the layout rules.
// A separate test runs the program entry with UTF-8 arguments and looks at the command line it
// builds.
constexpr MenuItemResource kSpecial[] = {
    MenuItem(123, "&O/合成して読む..."),
    MenuItem(124, "&T/上方に接続...", MF_GRAYED),
};
constexpr MenuItemResource kFile[] = {
    MenuItem(101, "&O/オープン..."),
    MenuItem(102, "&S/セーブ..."),
    MenuSeparator(),
    MenuItem(103, "&X/終了"),
};
// Tests address these by position as well: the separator is 1 and the nested popup 2.
constexpr MenuItemResource kEdit[] = {
    MenuItem(104, "&C/コピー"),
    MenuSeparator(),
    MenuPopup("&O/特殊な読み込み", kSpecial),
    MenuItem(113, "&F/フルスクリーン表示"),
};
constexpr MenuItemResource kBar[] = {MenuPopup("&F/ﾌｧｲﾙ", kFile), MenuPopup("&E/編集", kEdit)};
constexpr MenuResource kMenus[] = {{"MENU_00000", kBar, std::size(kBar)}};
// Two opaque black pixels on the diagonal; the other two are fully transparent.
constexpr uint32_t kArrowPixels[4] = {0xFF000000, 0, 0, 0xFF000000};
constexpr PictureResource kCursors[] = {{"DRPFIL_SINGLE", 2, 2, 1, 1, kArrowPixels}};

class Windows : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // The structure is passed whole, so the kinds of resource not named here are empty.
    RegisterResources({.menus = kMenus, .cursors = kCursors});
  }
  // The windows are destroyed while the resources are still registered; the empty table then keeps
  // them from later tests.
  void TearDown() override {
    UserTest::TearDown();
    RegisterResources({});
  }
  static RECT Client(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r;
  }
};

TEST_F(Windows, FrameMinusClientIsBorderCaptionAndMenuBar) {
  HMENU menu = LoadMenu(0, "MENU_00000");
  ASSERT_TRUE(menu);
  HWND h = Overlapped(10, 20, 300, 200, kClass, menu);
  RECT w, c;
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  const user::FrameMetrics& m = NullDriver::kMetrics;
  EXPECT_EQ(w.left, 10);
  EXPECT_EQ(w.top, 20);
  EXPECT_EQ(w.right - w.left, 300);
  // The frame counts on both sides, while the caption and menu bar below come off the height only
  // once.
  EXPECT_EQ(c.right, 300 - 2 * m.frameX);
  EXPECT_EQ(c.bottom, 200 - 2 * m.frameY - m.caption - m.menuBar);
  POINT p = {0, 0};
  ClientToScreen(h, &p);
  EXPECT_EQ(p.x, 10 + m.frameX);
  EXPECT_EQ(p.y, 20 + m.frameY + m.caption + m.menuBar);
  // The driver got the same picture.
  const NullDriver::NativeWindow* n = Null().Native(h);
  // The driver keeps its own record of the window, so a layout worked out but not passed on fails
  // here.
  EXPECT_TRUE(n->geometry.menuBar);
  EXPECT_EQ(n->menuBar, menu);
  EXPECT_EQ(n->geometry.client.bottom - n->geometry.client.top, c.bottom);
  // Hit testing follows the same layout.
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT);
  // One row above the client's origin is the menu bar's last row.
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y - 1)), HTMENU);
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, 20 + m.frameY)), HTCAPTION);
  // The window starts at x = 10, so this is the outermost column of its left frame.
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(10, 100)), HTLEFT);
  // Removing the bar gives its row back and reports the size.
  Log().clear();
  SetMenu(h, 0);
  EXPECT_EQ(Client(h).bottom, c.bottom + m.menuBar);
  ExpectSequence({{WM_SIZE, kSent}}, "SetMenu(0)");
  // A menu taken off its window is no longer destroyed with it, so the test has to do it.
  DestroyMenu(menu);
}

TEST_F(Windows, ChildrenLiveInParentClientCoordinates) {
  HWND parent = Popup(400, 300);
  HWND child = Child(parent, 30, 40, 100, 50);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  // The child keeps its place in the parent's client area, so on the screen it moves along: 30 +
  // 100 = 130.
  MoveWindow(parent, 100, 100, 400, 300, TRUE);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(GetParent(child), parent);
  POINT p = {135, 145};
  EXPECT_EQ(WindowFromPoint(p), child);
  p = {105, 105};
  EXPECT_EQ(WindowFromPoint(p), parent);
  ScreenToClient(child, &p);
  // The child's left edge is at 130 on the screen, so 105 is 25 to the left of it.
  EXPECT_EQ(p.x, -25);
  ShowWindow(child, SW_HIDE);
  p = {135, 145};
  // A hidden child is passed over and the parent below it is hit.
  EXPECT_EQ(WindowFromPoint(p), parent);
  EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(Windows, DefaultPlacementAndMaximising) {
  HWND h = CreateWindowEx(0, kClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
  RECT r;
  GetWindowRect(h, &r);
  // CW_USEDEFAULT for the width gives three quarters of the screen.
  EXPECT_EQ(r.right - r.left, NullDriver::kScreenCx * 3 / 4);
  Log().clear();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  // The client alone spans the screen, so a maximised window leaves no room for side frames.
  EXPECT_EQ(Client(h).right, NullDriver::kScreenCx);
  ShowWindow(h, SW_RESTORE);
  RECT back;
  GetWindowRect(h, &back);
  EXPECT_EQ(back.right - back.left, r.right - r.left);
}

TEST_F(Windows, ARangeMakesTheBarAppearAndShrinksTheClient) {
  HWND h = Popup(200, 100);
  Pump();
  Log().clear();
  // The window is created without WS_VSCROLL; the range from 0 to 50 alone brings up the bar and
  // sets the style bit.
  SetScrollRange(h, SB_VERT, 0, 50, FALSE);
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(Client(h).right, 200 - bar);
  EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(Null().Native(h)->bars[SB_VERT].shown);
  // The bar takes its width from the client, and the new size is sent at once without a move.
  ExpectSequence({{WM_SIZE, kSent, SIZE_RESTORED, MAKELPARAM(200 - bar, 100)}}, "bar appears");

  // SetScrollPos returns the position before the call, 0, not the one it sets.
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 80, TRUE), 0);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);  // clamped to the range
  int lo, hi;
  GetScrollRange(h, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 50);
  // Using the bar posts the action; the thumb stays where the program put it.
  user::OnScroll(h, SB_VERT, SB_THUMBTRACK, 20);
  // A line step carries no position. For the thumb message before it, the position 20 travels in
  // the low word of lParam.
  user::OnScroll(h, SB_VERT, SB_LINEDOWN, 0);
  Pump();
  ExpectSequence({{WM_VSCROLL, kPosted, SB_THUMBTRACK, MAKELPARAM(20, 0)},
                  {WM_VSCROLL, kPosted, SB_LINEDOWN}},
                 "bar actions");
  // Neither action moved the thumb; a program that wants that calls SetScrollPos itself.
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);
  EXPECT_EQ(Null().Native(h)->bars[SB_VERT].pos, 50);
}

TEST_F(Windows, StyleBitsChangeTheClientAtOnceAndMoveWindowReportsIt) {
  HWND h = CreateWindowEx(0, kClass, "", WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                          200, 100, 0, 0, 0, nullptr);
  int v = GetSystemMetrics(SM_CXVSCROLL), hb = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(Client(h).right, 200 - v);
  EXPECT_EQ(Client(h).bottom, 100 - hb);
  Pump();
  Log().clear();
  // The client grows as soon as the bits change, but no WM_SIZE tells the window so.
  SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL));
  EXPECT_EQ(Client(h).right, 200);
  EXPECT_EQ(Client(h).bottom, 100);
  ExpectSequence({}, "style change alone");
  // The rectangle is the one the window already has; WM_SIZE still comes because the client
  // differs from the size last reported.
  MoveWindow(h, 0, 0, 200, 100, TRUE);
  ExpectSequence({{WM_SIZE, kSent, SIZE_RESTORED, MAKELPARAM(200, 100)}}, "the following move");
}

TEST_F(Windows, WindowWordsAndStyles) {
  HWND h = Popup();
  int object = 0;
  EXPECT_EQ(GetWindowLong(h, 0), 0);
  SetWindowLong(h, 0, reinterpret_cast<LONG_PTR>(&object));
  // A whole pointer comes back from index 0, though the class asked for only 4 extra bytes.
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLong(h, 0)), &object);
  EXPECT_EQ(GetWindowLong(h, 4), 0);  // beyond the 4 extra bytes
  // A store past the extra bytes is refused and returns 0, as does the read before it.
  EXPECT_EQ(SetWindowLong(h, 4, 1), 0);
  SetWindowLong(h, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
  EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE), WS_EX_ACCEPTFILES);
  EXPECT_EQ(Null().Native(h)->exStyle, WS_EX_ACCEPTFILES);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(GetWindowLong(0x7FFF, 0), 0);
}

TEST_F(Windows, MenusByCommandSearchPopupsAndByPositionCountSeparators) {
  HMENU bar = LoadMenu(0, "MENU_00000");
  ASSERT_TRUE(bar);
  HMENU edit = GetSubMenu(bar, 1);
  ASSERT_TRUE(edit);
  // The separator counts as an item, while the nested popup counts as one whatever it holds.
  EXPECT_EQ(GetMenuItemCount(edit), 4);
  EXPECT_EQ(GetSubMenu(bar, 2), 0);
  // 124 sits two popups down and is grayed in the resource.
  EXPECT_EQ(EnableMenuItem(bar, 124, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  // EnableMenuItem returns the state before the call: the first call saw the item grayed, this one
  // sees it enabled.
  EXPECT_EQ(EnableMenuItem(bar, 124, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 124, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // An unknown command gives -1, which cannot be mistaken for MF_ENABLED, which is 0.
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND), -1);
  // Position 2 of the edit popup is the nested popup (the separator counts).
  EXPECT_EQ(EnableMenuItem(edit, 2, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  // For an item that opens a popup the high byte holds the number of items in it, here the two of
  // kSpecial.
  EXPECT_EQ(GetMenuState(edit, 2, MF_BYPOSITION), (2 << 8) | MF_POPUP | MF_GRAYED);
  EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION), MF_SEPARATOR);
  char text[64];
  GetMenuString(edit, 113, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&F/フルスクリーン表示");
  EXPECT_EQ(LoadMenu(0, "NO_SUCH_MENU"), 0);
  EXPECT_TRUE(DestroyMenu(bar));
  // edit was only borrowed from the bar; after DestroyMenu its handle is dead.
  EXPECT_EQ(GetMenuItemCount(edit), -1);  // the popups went with it
}

TEST_F(Windows, ClassMenuInitMenuThenCommand) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = LoggingProc;
  // The window is created with menu 0, so it gets the one its class names.
  wc.lpszMenuName = "MENU_00000";
  wc.lpszClassName = "UserTestMenu:Class";
  RegisterClass(&wc);
  HWND h = Overlapped(0, 0, 300, 200, "UserTestMenu:Class");
  HMENU bar = GetMenu(h);
  ASSERT_TRUE(bar);
  Log().clear();
  user::OnMenuModeStart(h);
  user::OnPopupOpening(h, GetSubMenu(bar, 0), 0, false);
  user::OnMenuChosen(h, 102, false);
  Pump();
  // The two set-up messages are sent inside the calls, so the program can adjust items before they
  // show. The command is posted and arrives only through Pump.
  ExpectSequence({{WM_INITMENU, kSent, bar},
                  {WM_INITMENUPOPUP, kSent, GetSubMenu(bar, 0), MAKELPARAM(0, 0)},
                  {WM_COMMAND, kPosted, 102, 0}},
                 "menu choice");
}

TEST_F(Windows, AClassCanBeRegisteredAgainOnceNoWindowUsesIt) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszMenuName = "MENU_00000";
  wc.lpszClassName = "UserTestAgain:Class";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = Overlapped(0, 0, 300, 200, "UserTestAgain:Class");
  // A class cannot go while a window uses it, so the window has to be destroyed first.
  EXPECT_FALSE(UnregisterClass("UserTestAgain:Class", 0));  // still in use
  DestroyWindow(h);
  // Class names are matched without regard to case; once removed, the name is unknown to the next
  // call.
  EXPECT_TRUE(UnregisterClass("usertestagain:class", 0));
  EXPECT_FALSE(UnregisterClass("UserTestAgain:Class", 0));
  wc.lpszMenuName = nullptr;
  EXPECT_NE(RegisterClass(&wc), 0);
  h = Overlapped(0, 0, 300, 200, "UserTestAgain:Class");
  // The second registration names no menu, so a bar here would mean that data of the first class
  // survived.
  EXPECT_EQ(GetMenu(h), 0);
  DestroyWindow(h);
  UnregisterClass("UserTestAgain:Class", 0);
}

// Windows come and go one at a time: the first one's handle never names a
// later window and every call refuses it.
TEST_F(Windows, ADestroyedWindowsHandleStaysRefusedOverManyCycles) {
  HWND stale = Overlapped();
  ASSERT_TRUE(DestroyWindow(stale));
  // Only one window lives at a time, which would tempt a simple handle allocator to give the same
  // value out again; many rounds also catch reuse after a while.
  for (int cycle = 0; cycle < 500; ++cycle) {
    HWND h = Overlapped();
    ASSERT_NE(h, stale) << cycle;
    ASSERT_FALSE(IsWindow(stale)) << cycle;
    ASSERT_FALSE(SetWindowText(stale, "stale")) << cycle;
    DestroyWindow(h);
  }
}

TEST_F(Windows, SystemMenuIsTheWindowsOwnCopyAndItsItemsSendSysCommand) {
  HWND h = Overlapped();
  HWND other = Overlapped();
  HMENU sys = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetSystemMenu(h, FALSE), sys);
  EXPECT_NE(GetSystemMenu(other, FALSE), sys);
  // The number of standard items is read rather than assumed; only the growth by two matters.
  int standard = GetMenuItemCount(sys);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING, 101, "ディレクトリーの変更...");
  EXPECT_EQ(GetMenuItemCount(sys), standard + 2);
  // Items added to one window's system menu must not show up in another's.
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(other, FALSE)), standard);
  // The headless popup takes its answer from here, so the choice has to be set before the menu is
  // requested.
  Null().SetPopupChoice(101);
  Log().clear();
  user::OnSystemMenuRequested(h, {0, 0});
  EXPECT_EQ(Null().LastPopup(), sys);
  Pump();
  // The 1 in the high word of lParam marks the popup as the system menu.
  ExpectSequence({{WM_INITMENU, kSent, sys},
                  {WM_INITMENUPOPUP, kSent, sys, MAKELPARAM(0, 1)},
                  {WM_SYSCOMMAND, kPosted, 101}},
                 "system menu item");
  EXPECT_TRUE(IsWindow(h));  // 101 means nothing to DefWindowProc
  // The standard Minimise item works through the default handling.
  Null().SetPopupChoice(SC_MINIMIZE);
  // The choice is only posted as WM_SYSCOMMAND; the window is minimised when Pump delivers it to
  // DefWindowProc.
  user::OnSystemMenuRequested(h, {0, 0});
  Pump();
  EXPECT_TRUE(IsIconic(h));
}

TEST_F(Windows, WindowTextIsKeptByteExactAndCutAtTheBuffer) {
  HWND h = Popup();
  // The title mixes readable text with the raw bytes 0x81 0x5C. The second equals an ASCII
  // backslash, so any conversion or escaping on the way would show.
  const char* title = "Kova - 画像\x81\x5C.mag";
  SetWindowText(h, title);
  char buf[160];
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), static_cast<int>(std::strlen(title)));
  EXPECT_STREQ(buf, title);
  EXPECT_EQ(GetWindowTextLength(h), static_cast<int>(std::strlen(title)));
  EXPECT_EQ(Null().Native(h)->title, title);
  // Size 5 holds four characters and the NUL, and the result counts only the characters.
  EXPECT_EQ(GetWindowText(h, buf, 5), 4);
  EXPECT_STREQ(buf, "Kova");
  EXPECT_EQ(FindWindow(kClass, title), h);
  EXPECT_EQ(FindWindow("usertest:CLASS", nullptr), h);  // class names ignore case
  EXPECT_EQ(FindWindow(kClass, "other"), 0);
}

TEST_F(Windows, CursorsShowAtOnceAndLoadByName) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  HCURSOR wait = LoadCursor(0, IDC_WAIT);
  ASSERT_TRUE(arrow && wait);
  // A standard cursor is shared: loading it twice gives the same handle.
  EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
  SetCursor(arrow);
  // SetCursor returns the cursor it replaces.
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(Null().Cursor().standardId, IDC_WAIT);
  HCURSOR own = LoadCursor(GetProgramInstance(), "DRPFIL_SINGLE");
  ASSERT_TRUE(own);
  SetCursor(own);
  EXPECT_EQ(Null().Cursor().hotX, 1);
  // This compares addresses: the driver is handed the resource's own pixels, not a copy, so the
  // table must outlive the cursor.
  EXPECT_EQ(Null().Cursor().pixels, kArrowPixels);
  EXPECT_TRUE(DestroyCursor(own));
  EXPECT_EQ(LoadCursor(GetProgramInstance(), "NO_SUCH"), 0);
  EXPECT_EQ(LoadCursor(0, static_cast<WORD>(1)), 0);
  EXPECT_TRUE(LoadIcon(0, IDI_APPLICATION));
  Null().SetKeyDown(VK_LBUTTON, true);
  // The high bit tells whether the key is down at this moment.
  EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
  Null().SetKeyDown(VK_LBUTTON, false);
  EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
  SetCursorPos(12, 34);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 34);
}

TEST_F(Windows, MetricsComeFromTheDriverAndColoursAreTheClassicScheme) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), NullDriver::kScreenCx);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), NullDriver::kScreenCy);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), NullDriver::kMetrics.menuBar);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), NullDriver::kMetrics.hscrollHeight);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), RGB(0, 0, 0));
  // An index outside the scheme gives 0, which is also the value of black.
  EXPECT_EQ(GetSysColor(21), 0u);
}

// A null cmdLine means that the program must not be started at all.
struct EntryCase {
  std::vector<const char*> argv;
  int result;
  const char* cmdLine;
};

// The entry passed to PlatformMain is a lambda without captures, so it reports through these
// globals.
std::string g_cmdLine;
int g_cmdShow;

TEST(ProgramEntry, CommandLineIsCp932WithBlanksQuoted) {
  // The program's own name is left out, and only an argument containing a blank gets quotes. The
  // result 7 is what the entry returns, so it shows the value is passed through; 1 comes from
  // PlatformMain itself when an argument has no CP932 form.
  const EntryCase cases[] = {
      {{"kova"}, 7, ""},
      {{"kova", "/pic/a.mag"}, 7, "/pic/a.mag"},
      {{"kova", "/pic/my pic.mag", "-x"}, 7, "\"/pic/my pic.mag\" -x"},
      // argv is UTF-8; the command line is CP932 like every literal here.
      {{"kova", reinterpret_cast<const char*>(u8"/pic/画像.mag")}, 7, "/pic/画像.mag"},
      {{"kova", "/pic/\xF0\x9F\x98\x80.mag"}, 1, nullptr},  // no CP932 form
  };
  for (const EntryCase& c : cases) {
    // Set anew for each case, so a call that never happened cannot be hidden by the previous
    // case's text.
    g_cmdLine = "(not called)";
    std::vector<char*> argv;
    // argv is an array of non-const pointers; the strings themselves are literals and must not be
    // written to.
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    int r = PlatformMain(static_cast<int>(argv.size()), argv.data(),
                         [](HINSTANCE instance, HINSTANCE prev, char* line, int show) {
                           EXPECT_GE(instance, 32);
                           EXPECT_EQ(prev, 0);
                           g_cmdLine = line;
                           g_cmdShow = show;
                           return 7;
                         });
    EXPECT_EQ(r, c.result) << c.argv.back();
    if (c.cmdLine) {
      EXPECT_EQ(g_cmdLine, c.cmdLine);
      EXPECT_EQ(g_cmdShow, SW_SHOWNORMAL);
    } else {
      EXPECT_EQ(g_cmdLine, "(not called)");
    }
  }
}

}  // namespace

namespace {

// Frames as a window manager draws them: a thin top border above a tall
// caption, and a resize handle at the bottom of sizing frames only.
class ManagedFrameDriver : public NullDriver {
 public:
  user::FrameMetrics Metrics() override {
    // frameY and borderY differ on purpose: only with 5 against 1 can a test tell which of them
    // the layout uses at the top and which at the bottom.
    return {.frameX = 1, .frameY = 5, .borderX = 1, .borderY = 1, .caption = 19, .menuBar = 19,
            .vscrollWidth = 14, .hscrollHeight = 14, .doubleClickMs = 500, .dlgFrameX = 1,
            .dlgFrameY = 1};
  }
};

class ManagedFrames : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // From here on, windows are laid out with this driver's metrics. The fixture owns the driver,
    // so it must be taken out again before the fixture goes.
    test::ReplaceSection(&user::DesktopHost::windows, &driver_);
  }
  void TearDown() override {
    // The base class destroys the windows first, while the driver they were created with is still
    // in place.
    UserTest::TearDown();
    test::ReplaceSection(&user::DesktopHost::windows, nullptr);
  }
  ManagedFrameDriver driver_;
};

TEST_F(ManagedFrames, ClientLiesInsideTheFrameOfItsKind) {
  struct Case {
    DWORD style;
    int bottom;  // frame below the client
  };
  // The sizing frame has 5 rows below the client and the plain captioned one 1. With 20 rows on
  // top that leaves 200 - 20 - 5 = 175 and 200 - 20 - 1 = 179.
  for (const Case& c : {Case{WS_OVERLAPPEDWINDOW, 5}, Case{WS_CAPTION | WS_SYSMENU, 1}}) {
    SCOPED_TRACE(c.style);
    HWND h = CreateWindowEx(0, kClass, "test", c.style, 0, 0, 300, 200, 0, 0, 0, nullptr);
    POINT origin = {0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x, 1);
    // One row of border and 19 of caption; frameY's 5 is not used at the top, even for the sizing
    // frame.
    EXPECT_EQ(origin.y, 20);
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 298);
    EXPECT_EQ(client.bottom, 200 - 20 - c.bottom);
    // The same top row resizes a window with a sizing frame and is a dead border on any other.
    LRESULT topEdge = c.style & WS_THICKFRAME ? HTTOP : HTBORDER;
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(150, 0)), topEdge);
    // The top border is one row high, so the caption already starts at y = 1.
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(150, 1)), HTCAPTION);
    DestroyWindow(h);
  }
}

TEST_F(ManagedFrames, WindowsWithoutCaptionShowWhereTheyArePut) {
  // Partly off the screen to the left and above. Showing it must not pull it back, as happens to
  // the captioned windows in the two-screen test.
  HWND h =
      CreateWindowEx(0, kClass, "", WS_POPUP | WS_BORDER, -100, -80, 200, 150, 0, 0, 0, nullptr);
  ShowWindow(h, SW_SHOW);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, -100);
  EXPECT_EQ(r.top, -80);
  DestroyWindow(h);
}

// Two screens side by side, the primary on the left, the second taller.
class TwoScreenDriver : public NullDriver {
 public:
  // The second screen starts where the first ends, at x = 1024, and is 1280 wide and 1024 high.
  // The strip below y = 768 exists only there.
  std::vector<RECT> Screens() override { return {{0, 0, 1024, 768}, {1024, 0, 2304, 1024}}; }
};

class TwoScreens : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    test::ReplaceSection(&user::DesktopHost::windows, &driver_);
  }
  void TearDown() override {
    // Windows first, driver second, so that no window outlives the driver it was made with.
    UserTest::TearDown();
    test::ReplaceSection(&user::DesktopHost::windows, nullptr);
  }
  TwoScreenDriver driver_;
};

// A window shown at a saved position keeps it on the screen that holds it
// and is brought onto that screen (else the nearest) only as far as needed;
// the primary screen's size is no limit on the other.
TEST_F(TwoScreens, AShownWindowStaysOnTheScreenThatHoldsItsPosition) {
  // The windows are 320 wide, so on the second screen the left edge can be at most 2304 - 320 =
  // 1984. Downwards the limit is looser: at 900 the window hangs over the bottom and stays, while
  // 3000 is brought back to 1000, which keeps 24 rows in view.
  struct Case {
    int x, y;
    int expectedX, expectedY;
  } cases[] = {
      {1300, 100, 1300, 100},   // on the second screen, whole
      {1100, 900, 1100, 900},   // below the primary's bottom, on the second
      {2200, 100, 1984, 100},   // off the second screen's right: to its edge
      {1300, 3000, 1300, 1024 - 24},  // below both: its frame top and caption at the bottom
      {-500, 200, 0, 200},      // left of the primary
  };
  // SM_CXSCREEN covers the primary screen alone, so it cannot serve as the limit for positions on
  // the second.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HWND h = CreateWindowEx(0, kClass, "test", WS_OVERLAPPEDWINDOW, c.x, c.y, 320, 240, 0, 0, 0,
                            nullptr);
    ShowWindow(h, SW_SHOW);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, c.expectedX);
    EXPECT_EQ(r.top, c.expectedY);
    // Only the position is corrected; the width stays as it was asked for.
    EXPECT_EQ(r.right - r.left, 320);
    DestroyWindow(h);
  }
}

}  // namespace
