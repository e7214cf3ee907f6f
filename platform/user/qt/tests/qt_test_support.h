// Shared pieces of the Qt driver's tests: real windows of the user layer on
// Qt's offscreen platform, a window procedure that records what it gets,
// and a pump that dispatches everything the host has queued.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform.h"
#include "qt_window.h"
#include "resources.h"
#include "test_texts.h"

namespace qttest {

using qtdriver::HostWindow;

struct Message {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Message>& Log() {
  static std::vector<Message> log;
  return log;
}

// What the test's window procedure does beyond recording.
struct Behaviour {
  bool closeDestroys = false;                   // WM_CLOSE reaches DefWindowProc
  void (*onInitMenu)(HWND, HMENU) = nullptr;    // extra work in WM_INITMENU
  bool destroyOnSize = false;                   // WM_SIZE destroys the window
};
inline Behaviour& Behave() {
  static Behaviour behaviour;
  return behaviour;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, message, wParam, lParam});
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;  // the tests' pictures stay as drawn
    case WM_CLOSE:
      if (!Behave().closeDestroys) return 0;
      break;
    case WM_SIZE:
      if (Behave().destroyOnSize) DestroyWindow(hwnd);
      return 0;
    case WM_INITMENU:
      if (Behave().onInitMenu != nullptr) Behave().onInitMenu(hwnd, static_cast<HMENU>(wParam));
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr const char* kPlainClass = "QtTest:Plain";     // no menu, CS_DBLCLKS
constexpr const char* kMenuClass = "QtTest:Menu";       // the test menu
constexpr const char* kSingleClass = "QtTest:Single";   // no CS_DBLCLKS

inline void RegisterTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterResources(kResources);
  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = 4;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kPlainClass;
  RegisterClass(&wc);
  wc.lpszMenuName = "MENU_TEST";
  wc.lpszClassName = kMenuClass;
  RegisterClass(&wc);
  wc.lpszMenuName = nullptr;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpszClassName = kSingleClass;
  RegisterClass(&wc);
}

// Dispatches everything queued, host input included, until the queue stays
// empty for a moment.
inline void Pump(int settleMs = 20) {
  MSG msg;
  for (int idle = 0; idle < 2;) {
    bool any = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      any = true;
    }
    if (any) {
      idle = 0;
    } else {
      ++idle;
      QTest::qWait(settleMs / 2);
    }
  }
}

// The recorded messages of the kinds asked for, in order.
inline std::vector<Message> Only(std::initializer_list<UINT> kinds, HWND hwnd = 0) {
  std::vector<Message> out;
  for (const Message& m : Log()) {
    if (hwnd != 0 && m.hwnd != hwnd) continue;
    for (UINT kind : kinds)
      if (m.message == kind) out.push_back(m);
  }
  return out;
}

inline std::string Describe(const std::vector<Message>& messages) {
  std::string text;
  char line[80];
  for (const Message& m : messages) {
    snprintf(line, sizeof line, "  {0x%04X, %u, 0x%08lX}\n", m.message, m.wParam,
             static_cast<unsigned long>(m.lParam));
    text += line;
  }
  return text;
}

// Expected message, wParam and (unless kAnyLParam) lParam.
struct Expected {
  UINT message;
  WPARAM wParam;
  LPARAM lParam = kAnyLParam;
  static constexpr LPARAM kAnyLParam = -1;
};

inline void ExpectSequence(const std::vector<Message>& actual, std::initializer_list<Expected> expected) {
  bool same = actual.size() == expected.size();
  size_t i = 0;
  for (const Expected& e : expected) {
    if (!same) break;
    const Message& m = actual[i++];
    same = m.message == e.message && m.wParam == e.wParam &&
           (e.lParam == Expected::kAnyLParam || m.lParam == e.lParam);
  }
  if (same) return;
  std::vector<Message> wanted;
  for (const Expected& e : expected) wanted.push_back({0, e.message, e.wParam, e.lParam});
  ADD_FAILURE() << "expected:\n" << Describe(wanted) << "actual:\n" << Describe(actual);
}

// A shown top-level window of a test class, destroyed with the fixture.
class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    Behave() = {};
    Log().clear();
  }
  void TearDown() override {
    for (HWND hwnd : windows_)
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Pump(0);
    Log().clear();
  }

  HWND Open(const char* className, DWORD style, int x = 40, int y = 30, int cx = 320,
            int cy = 240) {
    HWND hwnd = CreateWindowEx(0, className, "test", style, x, y, cx, cy, 0, 0, 0, nullptr);
    EXPECT_NE(hwnd, 0);
    windows_.push_back(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    qtdriver::HostWindow* host = qtdriver::FindHostWindow(hwnd);
    EXPECT_NE(host, nullptr);
    if (host != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(host));
    }
    Pump();
    Log().clear();
    return hwnd;
  }

  static qtdriver::HostWindow* Host(HWND hwnd) { return qtdriver::FindHostWindow(hwnd); }

  std::vector<HWND> windows_;
};

// Where the parts of a scroll bar are drawn.
inline QRect ScrollBarPart(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

}  // namespace qttest
