// A top-level parent window for the display windows, the viewer's resources,
// and reading back the pixels and the commands a child window produced.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "framework.h"
#include "resources.h"
#include "viewer_resources.h"

namespace test {

struct PostedCommand {
  WPARAM wParam;
  LPARAM lParam;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterResources(ViewerResources());
    parent.width = 400;
    parent.height = 200;
    parent.Create(SW_SHOW);
    Drain();
  }
  void TearDown() override {
    parent.Destroy();
    Drain();
  }
  // Removes every queued message; the WM_COMMANDs for the parent are kept.
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == parent.hwnd && msg.message == WM_COMMAND)
        commands.push_back({msg.wParam, msg.lParam});
      else
        DispatchMessage(&msg);
    }
  }
  std::vector<PostedCommand> TakeCommands() {
    Drain();
    std::vector<PostedCommand> out;
    out.swap(commands);
    return out;
  }

  KWindow parent{nullptr, "parent"};
  std::vector<PostedCommand> commands;
};

// The colour at (x, y) of the window's surface.
inline COLORREF PixelOf(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

}  // namespace test
