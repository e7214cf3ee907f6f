// Modal dialog boxes on the null driver: the message order, the dialog keys,
// plain buttons, edits, the modal loop, message boxes and the file dialogs
// answered by a test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "desktop_section.h"
#include "file_answer_host.h"
#include "platform.h"
#include "platform/user_test_support.h"
#include "user/headless_desktop.h"

namespace {

using usertest::Log;
using usertest::UserTest;

constexpr int kEdit = 108;
constexpr int kCheck = 112;
constexpr int kDisabledCheck = 132;
// The ids from first to last are consecutive, since CheckRadioButton and the loops that read the
// states walk the range by number.
constexpr int kRadioFirst = 136;
constexpr int kRadioLast = 139;
constexpr UINT kStepTimer = 99;
constexpr UINT kOwnerPing = WM_USER + 7;

// The order of the items is the tab order, and the edit comes first, so it gets the initial focus.
// Cancel is the default button rather than OK, so a test can tell "the default button" from a
// plain fallback to IDOK.
constexpr DialogItemResource kMainItems[] = {
    LText("Name", -1, 4, 4, 30, 8),
    EditText(kEdit, 40, 4, 100, 12, ES_LOWERCASE | ES_AUTOHSCROLL),
    CheckBox(kCheck, "Object", 4, 20, 60, 10),
    CheckBox(kDisabledCheck, "Menu", 4, 32, 60, 10, WS_DISABLED),
    RadioButton(136, "80*60", 70, 20, 40, 10, WS_DISABLED),
    RadioButton(137, "100*75", 70, 30, 40, 10, WS_DISABLED),
    RadioButton(138, "128*96", 70, 40, 40, 10),
    RadioButton(139, "160*120", 70, 50, 40, 10, WS_DISABLED),
    PushButton(IDOK, "OK", 20, 64, 40, 14),
    DefPushButton(IDCANCEL, "Cancel", 70, 64, 40, 14),
};
// There is neither a default button nor an item with the id IDCANCEL, so Enter and Escape must
// work here without one. The icon is given no size, which makes it take the system's icon size.
constexpr DialogItemResource kPlainItems[] = {
    Icon("ICON_00000", 107, 90, 4),
    LText("Info", 106, 4, 4, 80, 8),
    PushButton(IDOK, "OK", 20, 20, 40, 14),
};
// DLG_FONT and DLG_PLAIN share their items and differ in DS_SETFONT with its font, so a difference
// in the messages comes from the font alone.
constexpr DialogResource kDialogs[] = {
    {"DLG_MAIN", "Main", kDialogStyle, nullptr, 0, 0, 0, 160, 90, kMainItems},
    {"DLG_FONT", "Font", kDialogStyle | DS_SETFONT, "ＭＳ ゴシック", 10, 0, 0, 120, 40,
     kPlainItems},
    {"DLG_PLAIN", "Plain", kDialogStyle, nullptr, 0, 0, 0, 120, 40, kPlainItems},
};

// A dialog procedure driven by a script: each step runs on a timer tick,
// after everything the previous step caused has been handled. A script that
// runs out ends the dialog with -2.
struct Script {
  // Returned from WM_INITDIALOG: TRUE lets the dialog box set the initial focus, FALSE keeps the
  // focus that onInit chose.
  BOOL initResult = TRUE;
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  std::vector<UINT> messages;  // every message the procedure saw
  // The raw parameters of each WM_COMMAND: wParam is the control's id, and the high word of lParam
  // the notification code.
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  LPARAM initParam = 0;
  std::function<void(HWND)> onInit;
};
// A dialog procedure is a plain function and can't capture anything, so it finds its script here.
// It must point at a live Script before a dialog is run; tests with several scripts set it again
// for each.
Script* g_script = nullptr;

// Records the messages, runs the steps and ends the dialog on OK or Cancel with that id as the
// result. A test can therefore read from the value of Run which command a key or click caused.
BOOL ScriptProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam) {
  Script& s = *g_script;
  if (message != kOwnerPing) s.messages.push_back(message);
  switch (message) {
    case WM_INITDIALOG:
      s.initParam = lParam;
      // The timer starts only here, so no step runs before the dialog has been initialised.
      SetTimer(hdlg, kStepTimer, 10, nullptr);
      if (s.onInit) s.onInit(hdlg);
      return s.initResult;
    case WM_TIMER:
      if (wParam != kStepTimer) return FALSE;
      // The index moves on before the step's body runs, so a step that handles messages itself
      // would not be entered again by the next tick. With two steps, the third tick ends the
      // dialog.
      if (s.next < s.steps.size())
        s.steps[s.next++](hdlg);
      else
        EndDialog(hdlg, -2);
      return TRUE;
    case WM_COMMAND:
      s.commands.push_back({wParam, lParam});
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(hdlg, wParam);
      return TRUE;
    case WM_DESTROY: KillTimer(hdlg, kStepTimer); return FALSE;
    default: return FALSE;
  }
}

// A press and a release; the character goes with the press alone. Keys that type nothing, such as
// Tab, leave ch at 0.
void Key(HWND hdlg, int vk, WORD ch = 0) {
  user::OnKey(hdlg, true, vk, ch, false);
  user::OnKey(hdlg, false, vk, 0, false);
}

// Both events go straight to the control at a point just inside it. The release carries no button
// flag because the left button is up by then.
void Click(HWND control) {
  user::OnMouse(control, user::MouseAction::kLeftDown, 2, 2, MK_LBUTTON);
  user::OnMouse(control, user::MouseAction::kLeftUp, 2, 2, 0);
}

class DialogTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    RegisterDialogs(kDialogs);
    g_script = &script;
    // The null host outlives a test and keeps its recorded boxes, so they are cleared for each
    // one.
    user::TheNullDialogHost().boxes.clear();
  }
  void TearDown() override {
    // Tests may have pointed this at a local Script that no longer exists.
    g_script = nullptr;
    UserTest::TearDown();
  }
  // Returns only when the dialog has ended, so steps may capture a test's locals by reference and
  // the test may check them right after.
  int Run(const char* name, HWND owner = 0, LPARAM param = 0) {
    return DialogBoxParam(0, name, owner, ScriptProc, param);
  }
  Script script;
};

TEST_F(DialogTest, MissingTemplateFailsWithoutCallingTheProcedure) {
  EXPECT_EQ(Run("DLG_NONE"), -1);
  EXPECT_TRUE(script.messages.empty());
}

TEST_F(DialogTest, SetFontComesBeforeInitDialogAndDestroyAfterTheEnd) {
  script.steps = {[](HWND hdlg) {
    EndDialog(hdlg, 7);
    EndDialog(hdlg, 8);  // a second call changes nothing
  }};
  EXPECT_EQ(Run("DLG_FONT", 0, 1234), 7);
  ASSERT_GE(script.messages.size(), 3u);
  EXPECT_EQ(script.messages.front(), WM_SETFONT);
  EXPECT_EQ(script.messages[1], WM_INITDIALOG);
  EXPECT_EQ(script.initParam, 1234);
  EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(), WM_DESTROY), 1);
  EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(), WM_SETFONT), 1);
  // "#32770" is the window class of dialog boxes: none may be left once the call returns.
  EXPECT_EQ(FindWindow("#32770", nullptr), 0);
}

TEST_F(DialogTest, TemplatesWithoutAFontGetNoSetFont) {
  script.steps = {[](HWND hdlg) { EndDialog(hdlg, 1); }};
  EXPECT_EQ(Run("DLG_PLAIN"), 1);
  EXPECT_EQ(script.messages.front(), WM_INITDIALOG);
}

TEST_F(DialogTest, InitDialogTrueFocusesTheFirstTabStopFalseKeepsTheDialogsChoice) {
  int focused = 0;
  // The one step reads the focus on a tick after WM_INITDIALOG, when the initial focus is settled.
  // The next tick finds no step and ends the dialog; its result doesn't matter here.
  script.steps = {[&](HWND) { focused = GetDlgCtrlID(GetFocus()); }};
  Run("DLG_MAIN");
  EXPECT_EQ(focused, kEdit);

  Script second;
  second.initResult = FALSE;
  second.onInit = [](HWND hdlg) { SetFocus(GetDlgItem(hdlg, IDOK)); };
  second.steps = {[&](HWND) { focused = GetDlgCtrlID(GetFocus()); }};
  g_script = &second;
  Run("DLG_MAIN");
  EXPECT_EQ(focused, IDOK);
}

TEST_F(DialogTest, EnterSendsTheFocusedPushButtonElseTheDefaultButton) {
  struct Case {
    const char* dialog;
    int focusId;  // 0: leave the focus on the first tab stop
    WPARAM expected;
  } cases[] = {
      {"DLG_MAIN", 0, IDCANCEL},     // an edit focused: the default button (Cancel)
      {"DLG_MAIN", IDOK, IDOK},      // the focused push button
      {"DLG_MAIN", kCheck, IDCANCEL},  // a check box is no push button
      {"DLG_PLAIN", 0, IDOK},        // no default button: IDOK
  };
  for (const Case& c : cases) {
    Script s;
    // Focus and Enter are separate steps, so what the focus change causes is handled before the
    // key arrives.
    s.steps = {[&](HWND hdlg) {
                 if (c.focusId) SetFocus(GetDlgItem(hdlg, c.focusId));
               },
               [](HWND hdlg) { Key(hdlg, VK_RETURN, '\r'); }};
    g_script = &s;
    EXPECT_EQ(Run(c.dialog), static_cast<int>(c.expected)) << c.dialog << " " << c.focusId;
  }
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancelEvenWithoutACancelButton) {
  script.steps = {[](HWND hdlg) { Key(hdlg, VK_ESCAPE, 0x1B); }};
  EXPECT_EQ(Run("DLG_PLAIN"), IDCANCEL);

  Script closing;
  // The request must come as a WM_COMMAND with IDCANCEL, so the procedure gets to decide; the
  // dialog isn't simply destroyed.
  closing.steps = {[](HWND hdlg) { user::OnCloseRequested(hdlg); }};
  g_script = &closing;
  EXPECT_EQ(Run("DLG_PLAIN"), IDCANCEL);
  ASSERT_FALSE(closing.commands.empty());
  EXPECT_EQ(closing.commands.back().first, IDCANCEL);
}

TEST_F(DialogTest, TabMovesAmongEnabledTabStopsBothWays) {
  std::vector<int> order;
  // Reads and Tab presses alternate, one per tick: four presses between five reads give the start,
  // three moves and the wrap to the edit.
  auto record = [&](HWND) { order.push_back(GetDlgCtrlID(GetFocus())); };
  script.steps = {record, [](HWND h) { Key(h, VK_TAB); }, record, [](HWND h) { Key(h, VK_TAB); },
                  record, [](HWND h) { Key(h, VK_TAB); }, record, [](HWND h) { Key(h, VK_TAB); },
                  record};
  Run("DLG_MAIN");
  // The disabled check box and the radio buttons (no WS_TABSTOP) are skipped;
  // after the last tab stop the first comes again.
  EXPECT_EQ(order, (std::vector<int>{kEdit, kCheck, IDOK, IDCANCEL, kEdit}));
}

TEST_F(DialogTest, PlainCheckBoxesOnlyReportClicksAndDisabledOnesCannotBeClicked) {
  // The states start at 9, which no expected value equals, so a step that never ran fails the
  // test.
  UINT afterClick = 9, afterCheck = 9, disabledState = 9;
  script.steps = {[](HWND hdlg) { Click(GetDlgItem(hdlg, kCheck)); },
                  [&](HWND hdlg) {
                    afterClick = IsDlgButtonChecked(hdlg, kCheck);
                    // The click before left the box unchecked, as a plain check box doesn't toggle
                    // itself; the program sets the mark with this call.
                    CheckDlgButton(hdlg, kCheck, 1);
                    afterCheck = IsDlgButtonChecked(hdlg, kCheck);
                    Click(GetDlgItem(hdlg, kDisabledCheck));
                    Click(GetDlgItem(hdlg, 137));
                  },
                  [&](HWND hdlg) {
                    disabledState = IsDlgButtonChecked(hdlg, kDisabledCheck);
                    EndDialog(hdlg, 1);
                  }};
  Run("DLG_MAIN");
  EXPECT_EQ(afterClick, 0u);
  EXPECT_EQ(afterCheck, 1u);
  EXPECT_EQ(disabledState, 0u);
  // One click reached the dialog (the edit's focus notifications aside).
  std::vector<std::pair<WPARAM, LPARAM>> clicks;
  // Exactly one command may remain: neither CheckDlgButton nor the clicks on the disabled controls
  // may send one.
  for (const auto& c : script.commands)
    if (c.first != kEdit) clicks.push_back(c);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, kCheck);
  EXPECT_EQ(HIWORD(static_cast<DWORD>(clicks[0].second)), BN_CLICKED);
}

TEST_F(DialogTest, CheckRadioButtonChecksOneOfTheRangeOrNone) {
  std::vector<UINT> inRange, outside;
  script.steps = {[&](HWND hdlg) {
    // 138 is the third id of the range, hence 0, 0, 1, 0.
    CheckRadioButton(hdlg, kRadioFirst, kRadioLast, 138);
    for (int id = kRadioFirst; id <= kRadioLast; ++id) inRange.push_back(IsDlgButtonChecked(hdlg, id));
    // 140 lies outside the range, so the mark on 138 is cleared and no other is set.
    CheckRadioButton(hdlg, kRadioFirst, kRadioLast, 140);
    for (int id = kRadioFirst; id <= kRadioLast; ++id) outside.push_back(IsDlgButtonChecked(hdlg, id));
    EndDialog(hdlg, 1);
  }};
  Run("DLG_MAIN");
  EXPECT_EQ(inRange, (std::vector<UINT>{0, 0, 1, 0}));
  EXPECT_EQ(outside, (std::vector<UINT>{0, 0, 0, 0}));
}

TEST_F(DialogTest, TypedLettersBecomeLowerCaseAndGetDlgItemTextCutsAtTheSize) {
  char full[80] = {}, cut[4] = {};
  int cutLength = -1;
  script.steps = {[](HWND hdlg) {
                    // The virtual key of a letter is its capital, while the character keeps the
                    // typed case: 'b' is sent as key 'B' with character 'b'. The edit turns "AbC1"
                    // into "abc1", Backspace leaves "abc", and the Z makes it "abcz".
                    for (char c : std::string("AbC1"))
                      Key(hdlg, c >= 'a' ? c - 'a' + 'A' : c, static_cast<WORD>(c));
                    Key(hdlg, VK_BACK, VK_BACK);
                    Key(hdlg, 'Z', 'Z');
                  },
                  [&](HWND hdlg) {
                    GetDlgItemText(hdlg, kEdit, full, sizeof full);
                    // Four bytes hold three characters and the terminator; the result counts the
                    // copied characters without it.
                    cutLength = GetDlgItemText(hdlg, kEdit, cut, sizeof cut);
                    EndDialog(hdlg, 1);
                  }};
  Run("DLG_MAIN");
  EXPECT_STREQ(full, "abcz");
  EXPECT_STREQ(cut, "abc");
  EXPECT_EQ(cutLength, 3);
}

TEST_F(DialogTest, BackspaceRemovesADoubleByteCharacterWhole) {
  char text[16] = {};
  // あ takes two bytes in Shift_JIS, so removing a single byte would leave a stray lead byte after
  // the "a".
  script.steps = {[](HWND hdlg) { SetDlgItemText(hdlg, kEdit, "aあ"); },
                  [](HWND hdlg) { Key(hdlg, VK_BACK, VK_BACK); },
                  [&](HWND hdlg) {
                    GetDlgItemText(hdlg, kEdit, text, sizeof text);
                    EndDialog(hdlg, 1);
                  }};
  Run("DLG_MAIN");
  EXPECT_STREQ(text, "a");
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileItsMessagesKeepFlowing) {
  HWND owner = Overlapped();
  ShowWindow(owner, SW_SHOW);
  BOOL enabledInside = TRUE;
  // The ping is posted, not sent, so it reaches the owner only if the dialog's modal loop also
  // dispatches messages for other windows. Ending in a later step leaves time for that.
  script.steps = {[&](HWND) {
                    enabledInside = IsWindowEnabled(owner);
                    PostMessage(owner, kOwnerPing, 5, 0);
                  },
                  [](HWND hdlg) { EndDialog(hdlg, 1); }};
  // Dropped so that what creating and showing the owner logged doesn't mix with messages from the
  // dialog's run.
  Log().clear();
  EXPECT_EQ(Run("DLG_MAIN", owner), 1);
  EXPECT_FALSE(enabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  bool pinged = false;
  for (const usertest::Logged& l : Log()) pinged = pinged || (l.hwnd == owner && l.message == kOwnerPing);
  EXPECT_TRUE(pinged);
}

TEST_F(DialogTest, AQuitEndsTheDialogAndComesAgainForTheProgramsLoop) {
  // The modal loop takes the quit message and ends with 0, but must post it again with its exit
  // code, or the program's own loop would never learn of it.
  script.steps = {[](HWND) { PostQuitMessage(3); }};
  EXPECT_EQ(Run("DLG_PLAIN"), 0);
  MSG msg;
  ASSERT_FALSE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.wParam, 3);
}

TEST_F(DialogTest, DialogUnitsFollowTheSystemFont) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm = {};
  if (!GetTextMetrics(dc, &tm)) {
    // Without a text rasterizer (headless) the system font's nominal cell.
    tm.tmAveCharWidth = 8;
    tm.tmHeight = 16;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  RECT client = {}, button = {}, dialog = {}, icon = {};
  script.steps = {[&](HWND hdlg) {
    GetClientRect(hdlg, &client);
    GetWindowRect(GetDlgItem(hdlg, 107), &icon);
    GetWindowRect(GetDlgItem(hdlg, IDOK), &button);
    GetWindowRect(hdlg, &dialog);
    EndDialog(hdlg, 1);
  }};
  Run("DLG_PLAIN");
  // Horizontal units are quarters of the average character width, vertical ones eighths of the
  // height. With the 8 x 16 cell the client area is 120 * 8 / 4 = 240 by 40 * 16 / 8 = 80. The
  // template gives the client size, so caption and frame are not in it.
  EXPECT_EQ(client.right, 120 * tm.tmAveCharWidth / 4);
  EXPECT_EQ(client.bottom, 40 * tm.tmHeight / 8);
  EXPECT_EQ(button.right - button.left, 40 * tm.tmAveCharWidth / 4);
  EXPECT_EQ(button.bottom - button.top, 14 * tm.tmHeight / 8);
  // An icon without a size takes the icon's own.
  EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(icon.bottom - icon.top, GetSystemMetrics(SM_CYICON));
}

TEST_F(DialogTest, MessageBoxIsRecordedAndDisablesItsOwner) {
  HWND owner = Overlapped();
  struct Host : user::NullDialogHost {
    HWND owner = 0;
    BOOL ownerEnabled = TRUE;
    int MessageBox(HWND o, const char* text, const char* caption, UINT style) override {
      // Read during the call, since the owner is enabled again by the time MessageBox returns.
      ownerEnabled = IsWindowEnabled(owner);
      return NullDialogHost::MessageBox(o, text, caption, style);
    }
  } host;
  host.owner = owner;
  test::ReplaceSection(&user::DesktopHost::dialogs, &host);
  EXPECT_EQ(MessageBox(owner, "text", "警告", MB_ICONHAND), IDOK);
  // The host is a local object and must be taken out before it goes out of scope.
  test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "警告");
  EXPECT_EQ(host.boxes[0].style, MB_ICONHAND);
  EXPECT_FALSE(host.ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// Without a desktop every box is answered with its default button.
TEST_F(DialogTest, TheNullHostAnswersWithTheDefaultButton) {
  const struct {
    UINT style;
    int answer;
  } cases[] = {{MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}};
  for (const auto& c : cases) EXPECT_EQ(MessageBox(0, "?", "Kova", c.style), c.answer) << c.style;
}

class FileDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    test::ReplaceSection(&user::DesktopHost::dialogs, &host);
    ofn.lStructSize = sizeof ofn;
    // Descriptions and patterns alternate, each ended by a NUL; the literal's own terminator adds
    // the second NUL that closes the list.
    ofn.lpstrFilter = "Pictures\0*.mag;*.pi\0All\0*.*\0";
    // Counted from 1, so 2 means "All"; the host's request counts from 0 and shows 1.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = "/pictures";
    ofn.lpstrTitle = "開く";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "*";
    std::strcpy(file, "start.mag");
  }
  void TearDown() override {
    // Taken out first, as the host is a member of this fixture and dies with it.
    test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
    DialogTest::TearDown();
  }
  test::FileAnswerHost host;
  OPENFILENAME ofn = {};
  char file[32] = {};
  char title[16] = {};
};

TEST_F(FileDialogTest, TheRequestCarriesTheStructure) {
  GetOpenFileName(&ofn);
  EXPECT_EQ(host.seen.title, "開く");
  EXPECT_EQ(host.seen.initialDir, "/pictures");
  EXPECT_EQ(host.seen.fileName, "start.mag");
  ASSERT_EQ(host.seen.filters.size(), 2u);
  EXPECT_EQ(host.seen.filters[0].patterns, "*.mag;*.pi");
  EXPECT_EQ(host.seen.filters[1].description, "All");
  EXPECT_EQ(host.seen.filterIndex, 1);
  EXPECT_TRUE(host.seen.fileMustExist && host.seen.pathMustExist && host.seen.hideReadOnly);
  // The same flags are used again, OFN_FILEMUSTEXIST included; saving has to drop that one.
  GetSaveFileName(&ofn);
  EXPECT_TRUE(host.seen.save);
  EXPECT_FALSE(host.seen.fileMustExist);  // a save may name a new file
}

TEST_F(FileDialogTest, ACancelReturnsZeroWithoutErrorAndLeavesTheName) {
  // The host has been given no answer, which counts as a cancel.
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(file, "start.mag");
}

TEST_F(FileDialogTest, AChosenPathComesBackWithItsOffsets) {
  host.answer = "/pictures/あ/girl.pi";
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(file, "/pictures/あ/girl.pi");
  EXPECT_STREQ(title, "girl.pi");
  // Offsets count bytes: "/pictures/" is 10, あ 2 and the slash 1, so the name starts at 13. The
  // dot is at 17 and the extension starts after it, at 18.
  EXPECT_EQ(ofn.nFileOffset, 13);
  EXPECT_EQ(ofn.nFileExtension, 18);
}

TEST_F(FileDialogTest, TheDefaultExtensionIsAddedUnlessItIsAWildcard) {
  host.answer = "/p/name";
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file, "/p/name");
  ofn.lpstrDefExt = "mag";
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file, "/p/name.mag");
}

TEST_F(FileDialogTest, APathLongerThanTheBufferIsAnErrorAndLeavesTheBuffer) {
  // The path has 32 characters and needs 33 bytes with its terminator, one more than the buffer
  // holds.
  host.answer = std::string("/") + std::string(sizeof file - 1, 'x');
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_STREQ(file, "start.mag");
  // The overlong answer is still set, yet the error is about the structure, so its size is checked
  // first.
  ofn.lStructSize = 72;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(FileDialogTest, ChooseColorKeepsTheColourOnCancelAndUsesWhiteCustomColours) {
  struct ColorHost : user::NullDialogHost {
    COLORREF firstCustom = 0, start = 0;
    bool ChooseColor(HWND, COLORREF* color, COLORREF* custom, bool) override {
      // The last of the sixteen custom colours. The caller passes no array of its own, so the host
      // must be given one filled with white.
      firstCustom = custom[15];
      start = *color;
      *color = RGB(1, 2, 3);
      return true;
    }
  } colors;
  test::ReplaceSection(&user::DesktopHost::dialogs, &colors);
  CHOOSECOLOR cc = {};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(9, 9, 9);
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(colors.start, RGB(9, 9, 9));
  EXPECT_EQ(colors.firstCustom, RGB(255, 255, 255));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  // Without the test's host the choice counts as cancelled, and the caller's colour must stay.
  test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
  cc.rgbResult = RGB(9, 9, 9);
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(9, 9, 9));
}

}  // namespace
