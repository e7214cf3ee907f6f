// The headless viewer of viewer_fixture.h for the command tests that run
// dialogs: an application object, file dialogs answered by the test, and a
// timer step that runs inside a modal loop once it has handled what came
// before.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "framework.h"
#include "user/dialog_host.h"
#include "viewer_fixture.h"

namespace test {

// A bundled sample picture (samples/ of this checkout).
inline std::string SampleFile(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/samples/" + name;
}

inline std::function<void()>& PendingStep() {
  static std::function<void()> step;
  return step;
}

inline void RunPendingStep(HWND hwnd, UINT, UINT id, DWORD) {
  KillTimer(hwnd, id);
  std::function<void()> step = std::move(PendingStep());
  PendingStep() = nullptr;
  if (step) step();
}

// Runs step from hwnd's message loop (a modal dialog's, say).
inline void Later(HWND hwnd, std::function<void()> step) {
  PendingStep() = std::move(step);
  SetTimer(hwnd, 1, 10, RunPendingStep);
}

class LiveViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    user::InstallDialogHost(&host);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    user::InstallDialogHost(nullptr);
  }
  static std::string WindowText(HWND hwnd) {
    char text[2048] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
  }

  struct App : KApplication {
    App() : KApplication("Kova", 1, 0, const_cast<char*>(""), SW_SHOWNORMAL) {}
  } app;
  FileAnswerHost host;
};

}  // namespace test
