// Helpers of the user-area tests: a logging window class, a fixture that
// leaves no window, message or timer behind, and the message-order check
// that prints both sequences when they differ.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "user/driver.h"
#include "user/headless_desktop.h"

namespace usertest {

// Records the messages that reach the test windows and compares them with a table of expected
// ones. LoggingProc logs each message, offers it to the handler a test may install and falls back
// to DefWindowProc; Dispatch marks the message being delivered so that the procedure can tell
// posted from sent. The log, handler, mark and nesting depth are statics shared by all tests of
// the program. UserTest therefore resets the log and handler around each test and destroys the
// windows left over.
enum class How { kSent, kPosted };
constexpr How kSent = How::kSent;
constexpr How kPosted = How::kPosted;

struct Logged {
  HWND hwnd;
  UINT message;
  How how;
  WPARAM wParam;
  LPARAM lParam;
};

// One expected message; unset fields are not compared.
struct Expect {
  UINT message;
  How how;
  std::optional<WPARAM> wParam = std::nullopt;
  std::optional<LPARAM> lParam = std::nullopt;
  HWND hwnd = 0;  // 0: any window
};

// Messages too frequent to spell out in every table.
inline bool Ignored(UINT m) {
  // These never enter the log, so an expected table that names one cannot match.
  return m == WM_SETCURSOR || m == WM_NCHITTEST || m == WM_GETTEXT || m == WM_GETTEXTLENGTH;
}

// The static inside an inline function gives the whole program one log, whichever source file asks
// for it.
inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// A handler may answer a message itself (return true and set *result).
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
// While it is empty, messages go straight to DefWindowProc.
inline Handler& CurrentHandler() {
  static Handler handler;
  return handler;
}

// The message DispatchMessage is delivering, so the procedure can tell a
// posted message from the messages sent while it is handled.
inline const MSG*& Dispatching() {
  static const MSG* msg = nullptr;
  return msg;
}
inline int& Depth() {
  static int depth = 0;
  return depth;
}

// A message counts as posted only if it is the one Dispatch announced, all four values match and
// no other call of the procedure is active. Everything that arrives while it is handled is logged
// as sent.
inline LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG* d = Dispatching();
  How how = kSent;
  if (d && Depth() == 0 && d->hwnd == hwnd && d->message == message && d->wParam == wParam &&
      d->lParam == lParam) {
    how = kPosted;
    // The mark is used up here, so an identical message sent later is not taken for the posted
    // one.
    Dispatching() = nullptr;
  }
  // Logged before it is handled, so a message stands ahead of those its handling sends.
  if (!Ignored(message)) Log().push_back({hwnd, message, how, wParam, lParam});
  ++Depth();
  LRESULT result = 0;
  bool handled = CurrentHandler() && CurrentHandler()(hwnd, message, wParam, lParam, &result);
  if (!handled) result = DefWindowProc(hwnd, message, wParam, lParam);
  --Depth();
  return result;
}

// The mark is cleared afterwards too, because a message need not reach LoggingProc and the pointer
// would outlive msg. Code that calls DispatchMessage directly gets its messages logged as sent.
inline LRESULT Dispatch(const MSG& msg) {
  Dispatching() = &msg;
  LRESULT r = DispatchMessage(&msg);
  Dispatching() = nullptr;
  return r;
}

// Dispatches every queued message (paints and due timers included) until
// the queue is empty or WM_QUIT comes; at most limit messages.
inline int Pump(int limit = 100) {
  MSG msg;
  int n = 0;
  // The limit ends the loop even if a window keeps its update region and so asks to be painted
  // forever.
  while (n < limit && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    ++n;
    // WM_QUIT is counted but not dispatched.
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    Dispatch(msg);
  }
  return n;
}

inline std::string Name(UINT m) {
  struct N {
    UINT m;
    const char* name;
  };
  static const N names[] = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"},
      {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_CANCELMODE, "WM_CANCELMODE"}, {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"},
      {WM_HSCROLL, "WM_HSCROLL"}, {WM_VSCROLL, "WM_VSCROLL"}, {WM_INITMENU, "WM_INITMENU"},
      {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
  };
  for (const N& n : names)
    if (n.m == m) return n.name;
  // Messages missing from the table appear as their hexadecimal number.
  std::ostringstream s;
  s << "0x" << std::hex << m;
  return s.str();
}

inline std::string Describe(const Logged& l) {
  std::ostringstream s;
  s << Name(l.message) << (l.how == kSent ? " sent" : " posted") << " hwnd " << l.hwnd
    << " wParam " << l.wParam << " lParam 0x" << std::hex << l.lParam;
  return s.str();
}

inline std::string Describe(const Expect& e) {
  std::ostringstream s;
  s << Name(e.message) << (e.how == kSent ? " sent" : " posted");
  // Fields left open are not printed, as they play no part in the comparison.
  if (e.hwnd) s << " hwnd " << e.hwnd;
  if (e.wParam) s << " wParam " << *e.wParam;
  if (e.lParam) s << " lParam 0x" << std::hex << *e.lParam;
  return s.str();
}

// A window of 0 in the expectation matches any window, so a table cannot demand the handle 0
// itself.
inline bool Same(const Logged& l, const Expect& e) {
  return l.message == e.message && l.how == e.how && (!e.hwnd || l.hwnd == e.hwnd) &&
         (!e.wParam || l.wParam == *e.wParam) && (!e.lParam || l.lParam == *e.lParam);
}

// Compares the log with the expected sequence and clears it.
inline void ExpectSequence(const std::vector<Expect>& expected, const char* what) {
  const std::vector<Logged>& log = Log();
  bool same = log.size() == expected.size();
  // Equal sizes are checked first, which keeps the index inside both lists.
  for (size_t i = 0; same && i < log.size(); ++i) same = Same(log[i], expected[i]);
  if (!same) {
    std::ostringstream s;
    s << what << ": the messages differ\n  expected:\n";
    for (const Expect& e : expected) s << "    " << Describe(e) << "\n";
    s << "  got:\n";
    for (const Logged& l : log) s << "    " << Describe(l) << "\n";
    // Not a fatal failure: the test goes on, and the log is emptied on both paths so that one
    // mismatch does not spoil the next table.
    ADD_FAILURE() << s.str();
  }
  Log().clear();
}

constexpr const char* kClass = "UserTest:Class";
constexpr const char* kDblClass = "UserTestDbl:Class";

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = LoggingProc;
    // Room for one window word at index 0; index 4 is already out of range.
    wc.cbWndExtra = 4;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    // The result is not checked, and TearDown does not unregister, so a class that already exists
    // is no failure.
    RegisterClass(&wc);
    wc.style |= CS_DBLCLKS;
    wc.lpszClassName = kDblClass;
    RegisterClass(&wc);
    Log().clear();
    CurrentHandler() = nullptr;
  }
  void TearDown() override {
    // Must come before the windows go: handlers capture locals of the test body by reference, and
    // DestroyWindow still sends messages.
    CurrentHandler() = nullptr;
    // Looks up a window afresh each time, since destroying one also destroys the windows it owns
    // and a saved handle might be gone.
    for (HWND h = FindWindow(nullptr, nullptr); h; h = FindWindow(nullptr, nullptr))
      DestroyWindow(h);
    SetCapture(0);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    // Last, because destroying the windows has filled the log again.
    Log().clear();
  }
  static user::NullDriver& Null() { return user::TheNullDriver(); }

  // A top-level overlapped window, hidden.
  static HWND Overlapped(int x = 10, int y = 20, int cx = 300, int cy = 200,
                         const char* cls = kClass, HMENU menu = 0) {
    return CreateWindowEx(0, cls, "test", WS_OVERLAPPEDWINDOW, x, y, cx, cy, 0, menu, 0, nullptr);
  }
  // A plain popup has no frame, so the client area is exactly cx by cy and starts at the screen's
  // origin.
  static HWND Popup(int cx = 200, int cy = 100, const char* cls = kClass) {
    return CreateWindowEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, 0, 0, 0, nullptr);
  }
  static HWND Child(HWND parent, int x, int y, int cx, int cy, const char* cls = kClass) {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent, 0, 0, nullptr);
  }
};

}  // namespace usertest
