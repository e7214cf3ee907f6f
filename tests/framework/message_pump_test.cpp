/*
 * Checks how MESSAGEGETATTARAYARE() takes messages off the thread's queue. The window's answer
 * shows in the call's result and the log shows what reached the window, so the log is cleared
 * before the steps whose entries count. The queue is drained first because creating a shown window
 * leaves messages of its own.
 */
#include <gtest/gtest.h>

#include "brisa.h"
#include "framework.h"
#include "message_log.h"

using test::ExpectLog;
using test::FrameworkTest;
using test::Log;
using test::LoggedWindow;

namespace {

// Answers WM_USER + n with 100 + n.
class Answering : public LoggedWindow {
 public:
  Answering() : LoggedWindow(nullptr, "pump") {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = LoggedWindow::WndProc(message, wParam, lParam);
    // WM_USER + 1 gives 101, so a result names the message it came from. The base class runs first
    // so that the call is logged.
    return message >= WM_USER ? 100 + (message - WM_USER) : r;
  }
};

}  // namespace

using MessagePumpTest = FrameworkTest;

TEST_F(MessagePumpTest, HandlesExactlyOneMessagePerCall) {
  KApplication app("Test", 1, 0, const_cast<char*>(""), SW_SHOW);
  Answering w;
  w.Create(SW_SHOW);
  test::DrainQueue();
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 0);  // nothing queued

  Log().clear();
  PostMessage(w.hwnd, WM_USER + 1, 0, 0);
  PostMessage(w.hwnd, WM_USER + 2, 0, 0);
  InvalidateRect(w.hwnd, nullptr, FALSE);
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 101);
  ExpectLog({WM_USER + 1, WM_USER + 2, WM_PAINT}, {{"bound", WM_USER + 1}, {"WndProc", WM_USER + 1}});
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 102);
  // The pending paint comes after the posted messages, also one per call.
  Log().clear();
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 0);
  ExpectLog({WM_PAINT}, {{"bound", WM_PAINT}, {"OnPaint"}});
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 0);
  Log().clear();
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 0);
  ExpectLog({WM_USER + 1, WM_USER + 2, WM_PAINT}, {});
  w.Destroy();
}

TEST_F(MessagePumpTest, AQuitTakenByThePumpStillEndsTheLoop) {
  PostQuitMessage(4);
  // The loop's own GetMessage must still see the quit after this call, exit code 4 included, or
  // the program would not end.
  EXPECT_EQ(MESSAGEGETATTARAYARE(), 0);
  MSG msg;
  EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 4);
}
