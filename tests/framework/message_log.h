// A log of what framework windows see, for tests that compare it with a
// table of expected entries: messages as the class procedure receives them
// (with or without a bound object) and the calls of the virtual operations.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework.h"

namespace test {

struct Entry {
  std::string what;  // "unbound", "bound" (the class procedure), or an operation
  UINT message = 0;  // the message; OnCommand: the id
  bool operator==(const Entry&) const = default;
};

inline std::vector<Entry>& Log() {
  static std::vector<Entry> log;
  return log;
}

inline std::string Format(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    char line[64];
    std::snprintf(line, sizeof line, "  {%s, 0x%04X}\n", e.what.c_str(), e.message);
    out += line;
  }
  return out;
}

// The log's entries whose message is one of messages (operations without a
// message always count), compared with expected; both are printed when they
// differ.
inline void ExpectLog(const std::vector<UINT>& messages, const std::vector<Entry>& expected) {
  std::vector<Entry> actual;
  for (const Entry& e : Log()) {
    bool procedure = e.what == "unbound" || e.what == "bound" || e.what == "WndProc";
    if (!procedure || std::find(messages.begin(), messages.end(), e.message) != messages.end())
      actual.push_back(e);
  }
  EXPECT_EQ(Format(actual), Format(expected));
}

// The class procedure of the logged windows: notes the message, then hands
// it to KWINDOWPROC.
inline LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({GetWindowLong(hwnd, 0) ? "bound" : "unbound", message});
  return KWINDOWPROC(hwnd, message, wParam, lParam);
}

// A window that logs its operations. onDestroyResult is what OnDestroy answers.
template <typename Base>
class Logged : public Base {
 public:
  using Base::Base;
  void GetWindowClass(WNDCLASS* wc) override {
    Base::GetWindowClass(wc);
    wc->lpfnWndProc = LoggingProc;
  }
  void OnCreate() override { Log().push_back({"OnCreate"}); }
  BOOL OnDestroy() override {
    Log().push_back({"OnDestroy"});
    ++destroyCalls;
    return onDestroyResult;
  }
  void OnCommand(WORD id, LONG lParam) override {
    Log().push_back({"OnCommand", id});
    lastCommandLParam = lParam;
  }
  void OnPaint(HDC, PAINTSTRUCT*) override { Log().push_back({"OnPaint"}); }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    Log().push_back({"WndProc", message});
    return Base::WndProc(message, wParam, lParam);
  }

  BOOL onDestroyResult = TRUE;
  int destroyCalls = 0;
  LONG lastCommandLParam = 0;
};

// Logged windows get classes of their own, so that the logging procedure is
// the one registered.
class LoggedWindow : public Logged<KWindow> {
 public:
  LoggedWindow(KObject* parentObject, const char* windowTitle)
      : Logged<KWindow>(parentObject, windowTitle) {}
  const char* GetClassName() override { return "LoggedWindow"; }
};
class LoggedChild : public Logged<KSWindow> {
 public:
  LoggedChild(KObject* parentObject, WORD id) : Logged<KSWindow>(parentObject, id) {}
  const char* GetClassName() override { return "LoggedChild"; }
};

// Takes and dispatches every queued message (at most limit); true when a
// WM_QUIT came, with its wParam in exitCode.
inline bool DrainQueue(int* exitCode = nullptr, int limit = 1000) {
  bool quit = false;
  MSG msg;
  for (int i = 0; i < limit && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      quit = true;
      if (exitCode) *exitCode = msg.wParam;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return quit;
}

// Every framework test starts with an empty queue and an empty log.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainQueue();
    Log().clear();
  }
  void TearDown() override { DrainQueue(); }
};

}  // namespace test
