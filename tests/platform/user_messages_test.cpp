// Message order of the user core: creation, destruction, sent and posted
// messages, the queue's priorities, key translation, timers, WM_QUIT.
#include "user_test_support.h"

using namespace usertest;
using user::MouseAction;

namespace {

// Tests here act through the Windows calls or feed input through user::OnMouse, user::OnKey and
// similar driver entry points, then compare what the window procedure logged with an expected
// list. Most clear the log once their windows exist, so creation messages do not count, and let
// Pump deliver what is queued. Where retrieval itself is under test, PeekMessage or GetMessage is
// called directly and the returned MSG is checked. Many handlers capture locals by reference; they
// stay installed until a test replaces them or TearDown drops them.
class Messages : public UserTest {};

TEST_F(Messages, CreateWindowSendsNcCreateCreateSizeAndMove) {
  int marker = 0;
  void* seen = nullptr;
  // Returning false leaves the answer to DefWindowProc, so creation proceeds. The CREATESTRUCT is
  // only valid during the message, so the handler copies the pointer out.
  CurrentHandler() = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_CREATE) seen = reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams;
    return false;
  };
  HWND h = CreateWindowEx(0, kClass, "t", WS_POPUP, 5, 6, 120, 80, 0, 0, 0, &marker);
  ASSERT_TRUE(h);
  EXPECT_EQ(seen, &marker);
  // A popup without a border has a client area as large as the window, so WM_SIZE carries the full
  // 120 by 80. The first two entries leave their parameters unset and match any value.
  ExpectSequence({{WM_NCCREATE, kSent},
                  {WM_CREATE, kSent},
                  {WM_SIZE, kSent, SIZE_RESTORED, MAKELPARAM(120, 80)},
                  {WM_MOVE, kSent, 0, MAKELPARAM(5, 6)}},
                 "CreateWindowEx");
  // Hidden: nothing is queued, not even a paint.
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, ShowingActivatesAndFocusesUnlessMinimised) {
  HWND h = Overlapped();
  Log().clear();
  ShowWindow(h, SW_SHOWNORMAL);
  ExpectSequence({{WM_SHOWWINDOW, kSent, TRUE}, {WM_ACTIVATE, kSent, WA_ACTIVE}, {WM_SETFOCUS, kSent}},
                 "ShowWindow(SW_SHOWNORMAL)");
  EXPECT_EQ(GetFocus(), h);

  HWND m = Overlapped();
  Log().clear();
  // The old active window h hears WA_INACTIVE before m hears WA_ACTIVE. In m's lParam the low word
  // is the window losing activation and the high word, 1, says that m is minimised. The list holds
  // no focus message for either window.
  ShowWindow(m, SW_SHOWMINIMIZED);
  ExpectSequence({{WM_SHOWWINDOW, kSent, TRUE, std::nullopt, m},
                  {WM_SIZE, kSent, SIZE_MINIMIZED, 0, m},
                  {WM_ACTIVATE, kSent, WA_INACTIVE, std::nullopt, h},
                  {WM_ACTIVATE, kSent, WA_ACTIVE, MAKELPARAM(h, 1), m}},
                 "ShowWindow(SW_SHOWMINIMIZED)");
  EXPECT_TRUE(IsIconic(m));
  EXPECT_EQ(Null().Native(m)->show, user::ShowState::kMinimized);
  OpenIcon(m);
  EXPECT_FALSE(IsIconic(m));
  // The minimised window reported a size of 0, so a positive width shows that OpenIcon gave the
  // client area back.
  RECT rc;
  GetClientRect(m, &rc);
  EXPECT_GT(rc.right, 0);
}

TEST_F(Messages, RefusedCreationLeavesNoWindow) {
  CurrentHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    // WM_NCCREATE must pass to the default handling, or creation would not get as far as
    // WM_CREATE, where -1 refuses it.
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  EXPECT_EQ(CreateWindowEx(0, kClass, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(FindWindow(kClass, nullptr), 0);
  EXPECT_EQ(CreateWindowEx(0, "NoSuch:Class", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(CreateWindowEx(0, kClass, "", WS_CHILD, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
}

TEST_F(Messages, SecondRegistrationFailsAndKeepsTheFirst) {
  WNDCLASS wc = {};
  // DefWindowProc writes nothing to the log. If this second registration replaced the first, the
  // WM_USER sent below would leave the log empty.
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kClass;
  EXPECT_EQ(RegisterClass(&wc), 0);
  HWND h = Popup();
  Log().clear();
  SendMessage(h, WM_USER, 0, 0);
  ExpectSequence({{WM_USER, kSent}}, "the first class's procedure");
}

TEST_F(Messages, DestroyTellsTheWindowThenItsChildrenWhileTheyLive) {
  HWND parent = Overlapped();
  HWND a = Child(parent, 0, 0, 10, 10);
  HWND a1 = Child(a, 0, 0, 5, 5);
  HWND b = Child(parent, 10, 0, 10, 10);
  HWND owned = CreateWindowEx(0, kClass, "", WS_POPUP, 0, 0, 10, 10, parent, 0, 0, nullptr);
  ASSERT_TRUE(owned);
  bool childrenAlive = false;
  CurrentHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    // Checked inside the parent's WM_DESTROY, because a program may still read its child controls
    // there.
    if (h == parent && m == WM_DESTROY) childrenAlive = IsWindow(a) && IsWindow(a1) && IsWindow(b);
    return false;
  };
  Log().clear();
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_TRUE(childrenAlive);
  // The owned popup is finished completely before the parent starts. WM_DESTROY then runs from the
  // top down (parent, a, a1, b), while WM_NCDESTROY runs from the bottom up, a1 before a, with the
  // parent last. Each entry names its window, since the messages alone would also match a wrong
  // order.
  ExpectSequence({{WM_DESTROY, kSent, std::nullopt, std::nullopt, owned},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, owned},
                  {WM_DESTROY, kSent, std::nullopt, std::nullopt, parent},
                  {WM_DESTROY, kSent, std::nullopt, std::nullopt, a},
                  {WM_DESTROY, kSent, std::nullopt, std::nullopt, a1},
                  {WM_DESTROY, kSent, std::nullopt, std::nullopt, b},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, a1},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, a},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, b},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, parent}},
                 "DestroyWindow");
  for (HWND h : {parent, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Null().Native(parent), nullptr);
}

TEST_F(Messages, ParentDestroyingItsChildInItsOwnHandlerAndSelfDestruction) {
  HWND parent = Overlapped();
  HWND child = Child(parent, 0, 0, 10, 10);
  CurrentHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The child goes away while its parent's destruction is under way. Its two messages must
    // appear once, between the parent's own two, so the outer walk over the children has to cope
    // with one that is already gone.
    if (h == parent && m == WM_DESTROY) DestroyWindow(child);
    if (m == WM_LBUTTONDOWN) DestroyWindow(h);
    return false;
  };
  Log().clear();
  DestroyWindow(parent);
  ExpectSequence({{WM_DESTROY, kSent, std::nullopt, std::nullopt, parent},
                  {WM_DESTROY, kSent, std::nullopt, std::nullopt, child},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, child},
                  {WM_NCDESTROY, kSent, std::nullopt, std::nullopt, parent}},
                 "a child destroyed by the parent's handler");

  HWND self = Popup();
  // Both events are queued before the loop runs, and the handler destroys the window on the first.
  // The expected list has no WM_LBUTTONUP: input still waiting for a destroyed window is not
  // delivered.
  user::OnMouse(self, MouseAction::kLeftDown, 1, 1, MK_LBUTTON);
  user::OnMouse(self, MouseAction::kLeftUp, 1, 1, 0);
  Log().clear();
  Pump();
  EXPECT_FALSE(IsWindow(self));
  ExpectSequence({{WM_LBUTTONDOWN, kPosted}, {WM_DESTROY, kSent}, {WM_NCDESTROY, kSent}},
                 "DestroyWindow from the window's own handler");
}

TEST_F(Messages, CloseBoxGoesThroughSysCommandAndDefaultHandlingDestroys) {
  HWND h = Popup();
  Log().clear();
  user::OnCloseRequested(h);
  Pump();
  // Only WM_SYSCOMMAND comes from the queue. No handler is installed, so DefWindowProc turns
  // SC_CLOSE into a sent WM_CLOSE, whose default handling destroys the window.
  ExpectSequence({{WM_SYSCOMMAND, kPosted, SC_CLOSE},
                  {WM_CLOSE, kSent},
                  {WM_DESTROY, kSent},
                  {WM_NCDESTROY, kSent}},
                 "close box");
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Messages, SentRunsAtOncePostedWaitsForTheLoop) {
  HWND h = Popup();
  Pump();
  Log().clear();
  EXPECT_TRUE(PostMessage(h, WM_USER + 1, 1, 0));
  // The 42 counts only for WM_USER + 2. For other messages the handler returns false and
  // LoggingProc overwrites the result with that of DefWindowProc.
  CurrentHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 42;
    return m == WM_USER + 2;
  };
  EXPECT_EQ(SendMessage(h, WM_USER + 2, 2, 0), 42);
  ExpectSequence({{WM_USER + 2, kSent, 2}}, "before the loop");
  Pump();
  ExpectSequence({{WM_USER + 1, kPosted, 1}}, "the loop");
  // For a handle that names no window, posting reports failure and sending returns 0.
  EXPECT_FALSE(PostMessage(0x7FFF, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(0x7FFF, WM_USER, 0, 0), 0);
}

TEST_F(Messages, QueueOrderPostedInputQuitPaintTimer) {
  HWND h = Popup();
  Pump();  // the first paint
  // The five sources are set up in exactly the reverse of the expected order, so order of arrival
  // cannot explain the result. With a period of 10 and the clock moved by 20, the timer is already
  // due before anything is read.
  SetTimer(h, 7, 10, nullptr);
  Null().AdvanceClock(20);
  InvalidateRect(h, nullptr, FALSE);
  PostQuitMessage(3);
  user::OnMouse(h, MouseAction::kLeftDown, 4, 5, MK_LBUTTON);
  PostMessage(h, WM_USER, 0, 0);

  std::vector<UINT> order;
  MSG msg;
  for (int i = 0; i < 5 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 3);
    }
    // Nothing is dispatched in this loop, so the paint has to be validated by hand. Otherwise
    // WM_PAINT would come again in the fifth round and the timer would never be seen.
    if (msg.message == WM_PAINT) ValidateRect(h, nullptr);
    if (msg.message == WM_TIMER) {
      EXPECT_EQ(msg.wParam, 7);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
  KillTimer(h, 7);
}

TEST_F(Messages, PaintWaitsForAnEmptyQueueAndLastsUntilValidated) {
  HWND h = Popup();
  Pump();
  InvalidateRect(h, nullptr, FALSE);
  PostMessage(h, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  // This handler claims WM_PAINT without calling BeginPaint, so the update region stays as it is.
  CurrentHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_PAINT; };
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);  // not validated: it comes again
    Dispatch(msg);
  }
  CurrentHandler() = nullptr;
  Dispatch(msg);  // DefWindowProc paints and validates
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, PeekRemovesAtMostOneAndNoRemoveLeavesIt) {
  HWND h = Popup();
  Pump();
  PostMessage(h, WM_USER, 1, 0);
  PostMessage(h, WM_USER, 2, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1);
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1);
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2);
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  // A range filter skips what lies outside it.
  PostMessage(h, WM_USER, 3, 0);
  // The WM_USER with wParam 3 is older but lies outside the range WM_USER + 1 to WM_USER + 9, so
  // the later message with wParam 4 is returned. The skipped one stays queued until TearDown
  // drains it.
  PostMessage(h, WM_USER + 5, 4, 0);
  ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 1, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4);
}

TEST_F(Messages, GetMessageEndsWithQuitAfterPostedMessages) {
  HWND h = Popup();
  Pump();
  // Quit is requested before the post, yet the posted message is retrieved first. GetMessage
  // returns false only when it delivers WM_QUIT.
  PostQuitMessage(0);
  PostMessage(h, WM_USER, 0, 0);
  MSG msg;
  EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0);
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));  // WM_QUIT comes once
}

TEST_F(Messages, TranslatedCharactersComeBeforeTheKeyUp) {
  HWND h = Popup();
  Pump();
  SetFocus(h);
  // The fourth argument is the character typed, 0 for a key-up. All three key events are queued
  // before Pump translates the first, so WM_CHAR must be put ahead of the WM_KEYUP already
  // waiting. 0x82A0 yields two WM_CHAR messages, 0x82 and then 0xA0.
  user::OnKey(h, true, 'A', 'a', false);
  user::OnKey(h, false, 'A', 0, false);
  user::OnKey(h, true, 'B', 0x82A0, false);  // a double-byte character
  Log().clear();
  Pump();
  ExpectSequence({{WM_KEYDOWN, kPosted, 'A'},
                  {WM_CHAR, kPosted, 'a'},
                  {WM_KEYUP, kPosted, 'A'},
                  {WM_KEYDOWN, kPosted, 'B'},
                  {WM_CHAR, kPosted, 0x82},
                  {WM_CHAR, kPosted, 0xA0}},
                 "keys");
  // A key-down not retrieved from the queue types nothing.
  MSG fake = {h, WM_KEYDOWN, 'C', 1, 0, {}};
  EXPECT_FALSE(TranslateMessage(&fake));
}

TEST_F(Messages, TimersCoalesceAndWaitingAdvancesToTheNextTick) {
  HWND h = Popup();
  Pump();
  // An id of 0 is valid for a window's timer: the call still returns nonzero and WM_TIMER carries
  // wParam 0.
  ASSERT_TRUE(SetTimer(h, 0, 10, nullptr));
  Null().AdvanceClock(100);  // ten periods, one message
  Log().clear();
  Pump();
  ExpectSequence({{WM_TIMER, kPosted, 0}}, "ten periods");
  Pump();
  ExpectSequence({}, "no period yet");

  MSG msg;
  // The second Pump did not move the clock, so a full period of 10 is still to run. GetMessage
  // finds the queue empty and moves the null clock on by exactly that amount.
  DWORD before = GetTickCount();
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));  // waits on the null clock
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(GetTickCount() - before, 10u);

  EXPECT_TRUE(KillTimer(h, 0));
  // The second call finds no timer and reports failure.
  EXPECT_FALSE(KillTimer(h, 0));
  Null().AdvanceClock(100);
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, TimerProcedureIsCalledByDispatch) {
  // Static, because the callback must be a plain function pointer and a lambda that captures
  // cannot become one.
  static int calls = 0;
  // Without a window the id passed in does not count, so the returned one is needed for KillTimer.
  UINT id = SetTimer(0, 0, 5, [](HWND, UINT, UINT, DWORD) { ++calls; });
  ASSERT_TRUE(id);
  Null().AdvanceClock(5);
  Pump();
  EXPECT_EQ(calls, 1);
  KillTimer(0, id);
}

TEST_F(Messages, RepeatedMovesMergeWhileWaiting) {
  HWND h = Popup();
  Pump();
  // Five moves, x from 0 to 4, are delivered as one with the last position, 4. The button press at
  // 9 stays a message of its own.
  for (int x = 0; x < 5; ++x) user::OnMouse(h, MouseAction::kMove, x, 1, 0);
  user::OnMouse(h, MouseAction::kLeftDown, 9, 1, MK_LBUTTON);
  Log().clear();
  Pump();
  ExpectSequence({{WM_MOUSEMOVE, kPosted, 0, MAKELPARAM(4, 1)},
                  {WM_LBUTTONDOWN, kPosted, MK_LBUTTON, MAKELPARAM(9, 1)}},
                 "merged moves");
}

TEST_F(Messages, DoubleClicksFollowTheClassStyle) {
  for (const char* cls : {kDblClass, kClass}) {
    HWND h = Popup(200, 100, cls);
    Pump();
    user::OnMouse(h, MouseAction::kLeftDown, 3, 3, MK_LBUTTON);
    user::OnMouse(h, MouseAction::kLeftUp, 3, 3, 0);
    user::OnMouse(h, MouseAction::kLeftDouble, 3, 3, MK_LBUTTON);
    user::OnMouse(h, MouseAction::kLeftUp, 3, 3, 0);
    Log().clear();
    Pump();
    // The driver reports a double click for both classes. Only the class with CS_DBLCLKS gets
    // WM_LBUTTONDBLCLK; the other sees a second plain press. Comparing pointers works because cls
    // is a copy of one of the two constants.
    UINT second = cls == kDblClass ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    ExpectSequence({{WM_LBUTTONDOWN, kPosted},
                    {WM_LBUTTONUP, kPosted},
                    {second, kPosted},
                    {WM_LBUTTONUP, kPosted}},
                   cls);
    DestroyWindow(h);
  }
}

TEST_F(Messages, MoveWindowInsideWmSizeSendsANestedWmSize) {
  HWND parent = Popup(400, 300);
  HWND h = Child(parent, 0, 0, 50, 50);
  // Snaps the width to whole tens, as a layout fitting cells would.
  CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    // 105 leaves a remainder of 5, so the window is moved to 105 / 10 * 10 = 100. The nested
    // WM_SIZE carries 100, which leaves no remainder, and the recursion ends.
    if (w == h && m == WM_SIZE && LOWORD(static_cast<DWORD>(lp)) % 10)
      MoveWindow(h, 0, 0, LOWORD(static_cast<DWORD>(lp)) / 10 * 10, 50, TRUE);
    return false;
  };
  Log().clear();
  MoveWindow(h, 0, 0, 105, 50, TRUE);
  // LoggingProc records a message before handling it, so the outer size comes first although its
  // handling ends last.
  ExpectSequence({{WM_SIZE, kSent, SIZE_RESTORED, MAKELPARAM(105, 50)},
                  {WM_SIZE, kSent, SIZE_RESTORED, MAKELPARAM(100, 50)}},
                 "re-entrant WM_SIZE");
  RECT rc;
  GetClientRect(h, &rc);
  EXPECT_EQ(rc.right, 100);
  Log().clear();
  MoveWindow(h, 0, 0, 100, 50, TRUE);
  ExpectSequence({}, "same size: no WM_SIZE");
}

TEST_F(Messages, FocusMovesWithKillFocusThenSetFocus) {
  HWND parent = Overlapped();
  ShowWindow(parent, SW_SHOW);
  HWND a = Child(parent, 0, 0, 10, 10);
  HWND b = Child(parent, 20, 0, 10, 10);
  SetFocus(a);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  // In WM_KILLFOCUS wParam is the window gaining the focus; in WM_SETFOCUS it is the one losing
  // it.
  ExpectSequence({{WM_KILLFOCUS, kSent, b, std::nullopt, a}, {WM_SETFOCUS, kSent, a, std::nullopt, b}},
                 "SetFocus");
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(b);
  // Destroying the focused child leaves no focus at all; neither the parent nor the sibling
  // inherits it.
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Messages, CaptureTakenAwaySendsCancelMode) {
  HWND a = Popup();
  // Window b starts at x 300 and a at 0, so the point (5, 5) in b is (305, 5) in a.
  HWND b = CreateWindowEx(0, kClass, "", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, 0, 0, 0, nullptr);
  Pump();
  SetCapture(a);
  EXPECT_EQ(Null().Capture(), a);
  // Input over another window goes to the captured one, in its coordinates.
  user::OnMouse(b, MouseAction::kMove, 5, 5, 0);
  Log().clear();
  Pump();
  ExpectSequence({{WM_MOUSEMOVE, kPosted, 0, MAKELPARAM(305, 5), a}}, "captured input");
  EXPECT_EQ(SetCapture(b), a);
  ExpectSequence({{WM_CANCELMODE, kSent, std::nullopt, std::nullopt, a}}, "capture moved");
  // Here the driver reports the loss instead of a SetCapture call. The window is told in the same
  // way, and the core forgets the capture.
  user::OnCaptureLost(b);
  ExpectSequence({{WM_CANCELMODE, kSent, std::nullopt, std::nullopt, b}}, "capture lost");
  EXPECT_EQ(GetCapture(), 0);
  // Negative client coordinates stay signed.
  SetCapture(b);
  // Now b holds the capture and the point lies in a, so x becomes 5 - 300 = -295. GET_X_LPARAM
  // keeps the sign, where a plain LOWORD would give 65241.
  user::OnMouse(a, MouseAction::kLeftUp, 5, 5, 0);
  Pump();
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(GET_X_LPARAM(Log().back().lParam), -295);
}

}  // namespace
