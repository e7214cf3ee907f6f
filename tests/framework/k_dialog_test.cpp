// Dialog objects on the null driver: the default OK and Cancel, the
// registry with nested dialogs, the saved cursor and the helpers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework.h"
#include "message_log.h"
#include "user/driver.h"

using test::FrameworkTest;

namespace {

constexpr int kOpenInner = 150;
constexpr int kInfo = 106;

constexpr DialogItemResource kItems[] = {
    LText("Kova", kInfo, 4, 4, 100, 8),
    PushButton(kOpenInner, "Inner", 4, 20, 40, 14),
    DefPushButton(IDOK, "OK", 50, 20, 40, 14),
    PushButton(IDCANCEL, "Cancel", 96, 20, 40, 14),
};
constexpr DialogItemResource kAboutItems[] = {
    Icon("ICON_00000", -1, 4, 4),
    DefPushButton(IDOK, "OK", 40, 30, 40, 14),
};
constexpr DialogResource kDialogs[] = {
    {"DLG_TEST", "Test", kDialogStyle, nullptr, 0, 10, 10, 140, 40, kItems},
    {"DLG_ABOUT", "About", kDialogStyle | DS_SETFONT, "ＭＳ ゴシック", 10, 0, 0, 120, 50,
     kAboutItems},
};

struct App : KApplication {
  App() : KApplication("Test", 1, 0, const_cast<char*>(""), SW_SHOWNORMAL) {}
};

// Sends a full keystroke through the driver's input entry. The character goes with the press only;
// the release carries 0.
void Key(HWND hwnd, int vk, WORD ch) {
  user::OnKey(hwnd, true, vk, ch, false);
  user::OnKey(hwnd, false, vk, 0, false);
}

// The timer step runs once the dialog's loop has handled what came before.
std::function<void()> g_step;
void RunStep(HWND hwnd, UINT, UINT id, DWORD) {
  // A timer repeats until it is killed, so this comes first to make the step run once.
  KillTimer(hwnd, id);
  std::function<void()> step = std::move(g_step);
  // The slot is emptied before the step runs, so a step may call Later itself without its new
  // entry being wiped. The explicit null is needed because a moved-from std::function has no
  // specified content.
  g_step = nullptr;
  if (step) step();
}
// There is one slot for all dialogs: a second call before the timer fires replaces the waiting
// step.
void Later(HWND hwnd, std::function<void()> step) {
  g_step = std::move(step);
  SetTimer(hwnd, 1, 10, RunStep);
}

// A dialog that runs a script from OnInitDialog and logs its calls.
struct TestDialog : KDialog {
  TestDialog(KObject* parentObject, const char* name = "DLG_TEST") : KDialog(parentObject, name) {}
  BOOL OnInitDialog() override {
    calls.push_back("init");
    // The answer follows the WM_INITDIALOG rule: TRUE lets the dialog manager set the initial
    // focus, FALSE keeps the focus the script has set. Scripts that use PointAtControl therefore
    // return FALSE.
    if (onInit) return onInit(this);
    return TRUE;
  }
  void OnOK(WORD id, LONG lParam) override {
    calls.push_back("ok");
    // The base call is what ends the dialog; without it Execute would not return.
    KDialog::OnOK(id, lParam);
  }
  void OnCancel(WORD id, LONG lParam) override {
    calls.push_back("cancel");
    KDialog::OnCancel(id, lParam);
  }
  // Receives the commands other than OK and Cancel, which arrive through OnOK and OnCancel and so
  // leave no "command" entry.
  void OnCommand(WORD id, LONG lParam) override {
    calls.push_back("command");
    if (onCommand) onCommand(this, id, lParam);
  }
  std::function<BOOL(TestDialog*)> onInit;
  std::function<void(TestDialog*, WORD, LONG)> onCommand;
  std::vector<std::string> calls;
};

class KDialogTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterDialogs(kDialogs);
  }
  // As a fixture member the application exists before SetUp and outlives the dialogs made in a
  // test body.
  App app;
};

TEST_F(KDialogTest, EnterEndsWithTheDefaultOkAndEscapeWithCancel) {
  struct Case {
    int vk;
    WORD ch;
    int result;
    const char* call;
  } cases[] = {{VK_RETURN, '\r', IDOK, "ok"}, {VK_ESCAPE, 0x1B, IDCANCEL, "cancel"}};
  for (const Case& c : cases) {
    TestDialog d(nullptr, "DLG_ABOUT");
    d.onInit = [&](TestDialog* self) {
      // The step runs after onInit has returned, so self is captured by value; a reference to the
      // parameter would dangle. The case c lives on through Execute and may be held by reference.
      Later(self->hwnd, [&c, self] { Key(self->hwnd, c.vk, c.ch); });
      return TRUE;
    };
    EXPECT_EQ(d.Execute(), c.result);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"init", c.call}));
    EXPECT_EQ(d.state, kDialogIdle);
  }
}

TEST_F(KDialogTest, AMissingTemplateGivesMinusOne) {
  TestDialog d(nullptr, "DLG_NONE");
  EXPECT_EQ(d.Execute(), -1);
  EXPECT_TRUE(d.calls.empty());
}

TEST_F(KDialogTest, MessagesBeforeInitDialogAreAnsweredFalseWithoutAnObject) {
  // No dialog is open at this point, so the procedure has no object to pass the message to, not
  // even for IDOK.
  EXPECT_FALSE(KDIALOGPROC(1234, WM_SETFONT, 0, 0));
  EXPECT_FALSE(KDIALOGPROC(1234, WM_COMMAND, IDOK, 0));
  // A template with a font sends WM_SETFONT first; the run is undisturbed.
  TestDialog d(nullptr, "DLG_ABOUT");
  d.onInit = [](TestDialog* self) {
    Later(self->hwnd, [self] { Key(self->hwnd, VK_RETURN, '\r'); });
    return TRUE;
  };
  EXPECT_EQ(d.Execute(), IDOK);
}

TEST_F(KDialogTest, NestedDialogsTakeTwoEntriesAndTheInnerFreesOnlyItsOwn) {
  TestDialog outer(nullptr);
  // -9 is neither a registry index nor the -1 of a failed Execute, so a value that was never set
  // shows up.
  int innerIndex = -9, innerResult = -9;
  outer.onInit = [](TestDialog* self) {
    // Moves the focus to the Inner button, so that Enter presses it and not the default OK.
    self->PointAtControl(kOpenInner);
    Key(self->hwnd, VK_RETURN, '\r');
    return FALSE;
  };
  outer.onCommand = [&](TestDialog* self, WORD id, LONG) {
    if (id != kOpenInner) return;
    TestDialog inner(self);
    inner.onInit = [&](TestDialog* in) {
      innerIndex = in->registryIndex;
      Later(in->hwnd, [in] { Key(in->hwnd, VK_ESCAPE, 0x1B); });
      return TRUE;
    };
    // Execute returns only when Escape has ended the inner dialog, so the shared step slot is free
    // for the outer dialog's own Later. The outer dialog stays open meanwhile and keeps entry 0
    // while the inner one uses 1.
    innerResult = inner.Execute();
    // The outer dialog still gets its commands through its own entry.
    Later(self->hwnd, [self] { Key(self->hwnd, VK_ESCAPE, 0x1B); });
  };
  EXPECT_EQ(outer.Execute(), IDCANCEL);
  EXPECT_EQ(outer.registryIndex, 0);
  EXPECT_EQ(innerIndex, 1);
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_EQ(outer.calls, (std::vector<std::string>{"init", "command", "cancel"}));
}

TEST_F(KDialogTest, ANinthOpenDialogEndsAtOnceWithMinusOne) {
  std::vector<int> results;
  // The lambda refers to this variable by reference in order to hand itself on, so the variable
  // must outlive every dialog opened here.
  std::function<BOOL(TestDialog*)> openDeeper = [&](TestDialog* self) {
    TestDialog next(self);
    next.onInit = openDeeper;
    // Results are stored from the innermost level outwards. The eighth dialog's attempt at a ninth
    // stores -1 first, then levels seven to one each store the IDOK of the dialog they opened:
    // eight entries, one -1 and seven IDOK.
    results.push_back(next.Execute());
    self->CloseDialog(IDOK);
    return TRUE;
  };
  TestDialog first(nullptr);
  first.onInit = openDeeper;
  EXPECT_EQ(first.Execute(), IDOK);
  // Eight dialogs open at once; the ninth (the innermost) could not.
  ASSERT_EQ(results.size(), 8u);
  EXPECT_EQ(results.front(), -1);
  for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], IDOK);
  // Every entry is free again.
  TestDialog again(nullptr);
  again.onInit = [](TestDialog* self) {
    self->CloseDialog(IDOK);
    return TRUE;
  };
  EXPECT_EQ(again.Execute(), IDOK);
  EXPECT_EQ(again.registryIndex, 0);
}

TEST_F(KDialogTest, TheCursorReturnsAfterDeletionEvenWhenPointAtControlMovedIt) {
  SetCursorPos(321, 123);
  POINT during = {}, expected = {};
  // Allocated on the heap so that the test picks the moment of deletion, which is when the cursor
  // goes back.
  auto* d = new TestDialog(nullptr);
  d->onInit = [&](TestDialog* self) {
    self->PointAtControl(IDCANCEL);
    RECT r;
    GetWindowRect(self->GetItem(IDCANCEL), &r);
    // The target is halfway across and a third of the way down. A button from 100 to 180 across
    // and 50 to 80 down would give (140, 60).
    expected = {static_cast<int16_t>(r.left + (r.right - r.left) / 2),
                static_cast<int16_t>(r.top + (r.bottom - r.top) / 3)};
    GetCursorPos(&during);
    EXPECT_EQ(GetFocus(), self->GetItem(IDCANCEL));
    Key(self->hwnd, VK_RETURN, '\r');  // the focused Cancel button
    return FALSE;
  };
  EXPECT_EQ(d->Execute(), IDCANCEL);
  EXPECT_EQ(during.x, expected.x);
  EXPECT_EQ(during.y, expected.y);
  delete d;
  POINT after;
  GetCursorPos(&after);
  EXPECT_EQ(after.x, 321);
  EXPECT_EQ(after.y, 123);
}

TEST_F(KDialogTest, CloseDialogInStateIdleOnlyLeavesIt) {
  TestDialog d(nullptr);
  // With no dialog running there is nothing to end, and the state stays idle.
  d.CloseDialog(IDOK);
  EXPECT_EQ(d.state, kDialogIdle);
  // Create opens no window here: it returns 0 and leaves hwnd at 0, yet the state still changes to
  // modeless.
  EXPECT_EQ(d.Create(SW_SHOW), 0);
  EXPECT_EQ(d.state, kDialogModeless);
  EXPECT_EQ(d.hwnd, 0);
}

TEST_F(KDialogTest, CenterOnScreenAndItemHelpers) {
  RECT r = {};
  LONG text = 0;
  char buffer[16] = {};
  TestDialog d(nullptr);
  d.onInit = [&](TestDialog* self) {
    self->CenterOnScreen();
    // The rectangle must be read while the dialog is open, since the window is gone after Execute.
    GetWindowRect(self->hwnd, &r);
    SetDlgItemText(self->hwnd, kInfo, "Kova 1.30");
    text = self->SendItemMessage(kInfo, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    self->CloseDialog(IDOK);
    return TRUE;
  };
  EXPECT_EQ(d.Execute(), IDOK);
  int width = r.right - r.left, height = r.bottom - r.top;
  // Half of the space left over lies on each side: a dialog 280 wide on a screen of 640 would
  // start at 180.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  // WM_GETTEXT returns the length without the terminator, and "Kova 1.30" has 9 characters.
  EXPECT_EQ(text, 9);
  EXPECT_STREQ(buffer, "Kova 1.30");
}

}  // namespace
