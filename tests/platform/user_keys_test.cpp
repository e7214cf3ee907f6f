// Keys and the wheel in the user core: accelerator tables, F10 for the menu
// bar, and the wheel's default handling.
#include "resources.h"
#include "user_test_support.h"

using namespace usertest;

namespace {

constexpr WORD kOpen = 201, kNext = 202, kGrayed = 203, kNotInMenu = 204;

constexpr ACCEL kKeys[] = {
    {FCONTROL, 'O', kOpen},
    {0, VK_RIGHT, kNext},
    {FCONTROL | FSHIFT, VK_RIGHT, kGrayed},
    {0, VK_F5, kNotInMenu},
};
constexpr AcceleratorResource kTables[] = {{"KEYS_TEST", kKeys}};
constexpr MenuItemResource kFile[] = {
    MenuItem(kOpen, "&Open\tCtrl+O"),
    MenuItem(kNext, "&Next\t→"),
    MenuItem(kGrayed, "&Far", MF_GRAYED),
};
constexpr MenuItemResource kBar[] = {MenuPopup("&File", kFile)};
constexpr MenuResource kMenus[] = {{"KEYS_MENU", kBar, std::size(kBar)}};

class Keys : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    saved = ProgramResources();
    RegisterResources({.menus = kMenus, .accelerators = kTables});
  }
  void TearDown() override {
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) Null().SetKeyDown(vk, false);
    UserTest::TearDown();
    RegisterResources(saved);
  }
  // TranslateAccelerator on a key-down for h with exactly the shift keys held.
  static int Press(HWND h, WORD vk, BYTE held, UINT message = WM_KEYDOWN) {
    Null().SetKeyDown(VK_SHIFT, held & FSHIFT);
    Null().SetKeyDown(VK_CONTROL, held & FCONTROL);
    Null().SetKeyDown(VK_MENU, held & FALT);
    MSG msg = {h, message, vk, 1, 0, {}};
    return TranslateAccelerator(h, LoadAccelerators(0, "KEYS_TEST"), &msg);
  }
  ResourceTable saved;
};

TEST_F(Keys, AKeyOfTheTableSendsItsCommandWithExactlyItsShiftKeys) {
  HWND h = Overlapped();
  struct Case {
    WORD vk;
    BYTE held;
    UINT message;
    WORD command;  // 0: no match
  } cases[] = {
      {'O', FCONTROL, WM_KEYDOWN, kOpen},
      {'O', 0, WM_KEYDOWN, 0},
      {'O', FCONTROL | FSHIFT, WM_KEYDOWN, 0},
      {'O', FCONTROL, WM_KEYUP, 0},
      {VK_RIGHT, 0, WM_KEYDOWN, kNext},
      {VK_RIGHT, FALT, WM_SYSKEYDOWN, 0},
      {VK_F5, 0, WM_KEYDOWN, kNotInMenu},
      {VK_LEFT, 0, WM_KEYDOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vk << " held " << int(c.held));
    Log().clear();
    EXPECT_EQ(Press(h, c.vk, c.held, c.message) != 0, c.command != 0);
    if (c.command)
      ExpectSequence({{WM_COMMAND, kSent, c.command, MAKELPARAM(0, 1), h}}, "accelerator");
    else
      ExpectSequence({}, "no accelerator");
  }
  EXPECT_EQ(LoadAccelerators(0, "NO_SUCH_KEYS"), 0);
  MSG msg = {h, WM_KEYDOWN, 'O', 1, 0, {}};
  EXPECT_FALSE(TranslateAccelerator(h, 0, &msg));
}

// With a menu the window sets its items up first, as for a click; a grayed
// item takes the key and sends nothing.
TEST_F(Keys, TheMenuIsSetUpFirstAndAGrayedItemSendsNothing) {
  HWND h = Overlapped(10, 20, 300, 200, kClass, LoadMenu(0, "KEYS_MENU"));
  HMENU bar = GetMenu(h);
  ASSERT_NE(bar, 0);
  Log().clear();
  EXPECT_TRUE(Press(h, 'O', FCONTROL));
  ExpectSequence({{WM_INITMENU, kSent, bar}, {WM_COMMAND, kSent, kOpen, MAKELPARAM(0, 1)}},
                 "enabled item");
  EXPECT_TRUE(Press(h, VK_RIGHT, FCONTROL | FSHIFT));
  ExpectSequence({{WM_INITMENU, kSent, bar}}, "grayed item");
  // The window may gray an item while it is set up.
  CurrentHandler() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_INITMENU) EnableMenuItem(bar, kNext, MF_BYCOMMAND | MF_GRAYED);
    return false;
  };
  EXPECT_TRUE(Press(h, VK_RIGHT, 0));
  ExpectSequence({{WM_INITMENU, kSent, bar}}, "grayed at WM_INITMENU");
  EXPECT_TRUE(Press(h, VK_F5, 0));
  ExpectSequence({{WM_COMMAND, kSent, kNotInMenu, MAKELPARAM(0, 1)}}, "not in the menu");
}

TEST_F(Keys, F10OpensTheMenuBarOrTheSystemMenuWithoutOne) {
  HWND withMenu = Overlapped(10, 20, 300, 200, kClass, LoadMenu(0, "KEYS_MENU"));
  HWND plain = Overlapped();
  for (HWND h : {withMenu, plain}) {
    ShowWindow(h, SW_SHOWNORMAL);
    Pump();
    user::OnKey(h, true, VK_F10, 0, false);
    user::OnKey(h, false, VK_F10, 0, false);
    Pump();
  }
  EXPECT_EQ(Null().MenuBarOpened(), withMenu);
  EXPECT_EQ(Null().LastPopup(), GetSystemMenu(plain, FALSE));
}

// Whole notches scroll the window's bar a line each; a child without bars
// passes the wheel on to its parent.
TEST_F(Keys, TheWheelStepsTheShownBarOrGoesToTheParent) {
  HWND h = Overlapped();
  HWND child = Child(h, 0, 0, 50, 50);
  SetScrollRange(h, SB_VERT, 0, 10, FALSE);
  ShowWindow(h, SW_SHOWNORMAL);
  Pump();
  Log().clear();
  user::OnWheel(child, -2 * WHEEL_DELTA);
  user::OnWheel(h, WHEEL_DELTA + 40);
  user::OnWheel(h, 60);  // less than a notch
  Pump();
  // The wheel is input; the steps it posts come before the next input.
  ExpectSequence({{WM_MOUSEWHEEL, kPosted, WPARAM(-2 * WHEEL_DELTA), std::nullopt, child},
                  {WM_MOUSEWHEEL, kSent, WPARAM(-2 * WHEEL_DELTA), std::nullopt, h},
                  {WM_VSCROLL, kPosted, SB_LINEDOWN, std::nullopt, h},
                  {WM_VSCROLL, kPosted, SB_LINEDOWN, std::nullopt, h},
                  {WM_VSCROLL, kPosted, SB_ENDSCROLL, std::nullopt, h},
                  {WM_MOUSEWHEEL, kPosted, WPARAM(WHEEL_DELTA + 40), std::nullopt, h},
                  {WM_VSCROLL, kPosted, SB_LINEUP, std::nullopt, h},
                  {WM_VSCROLL, kPosted, SB_ENDSCROLL, std::nullopt, h},
                  {WM_MOUSEWHEEL, kPosted, WPARAM(60), std::nullopt, h}},
                 "wheel");
}

// The keys go back to the owner when its active popup goes away.
TEST_F(Keys, AClosedPopupGivesTheKeyboardBackToItsOwner) {
  HWND owner = Overlapped();
  ShowWindow(owner, SW_SHOWNORMAL);
  HWND popup = CreateWindowEx(0, kClass, "", WS_POPUP, 0, 0, 50, 50, owner, 0, 0, nullptr);
  ShowWindow(popup, SW_SHOWNORMAL);
  ASSERT_EQ(GetActiveWindow(), popup);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
  // An inactive popup leaves the activation where it is.
  HWND other = Overlapped();
  HWND second = CreateWindowEx(0, kClass, "", WS_POPUP, 0, 0, 50, 50, owner, 0, 0, nullptr);
  ShowWindow(second, SW_SHOWNORMAL);
  ShowWindow(other, SW_SHOWNORMAL);
  DestroyWindow(second);
  EXPECT_EQ(GetActiveWindow(), other);
}

}  // namespace
