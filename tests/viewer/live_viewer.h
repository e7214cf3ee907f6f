// A live viewer main window on the null driver for the command tests: the
// viewer's resources registered, a settings file of the test's own, file
// dialogs answered by the test, and a timer step that runs inside a modal
// loop once it has handled what came before.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "framework.h"
#include "platform.h"
#include "test_support.h"
#include "user/dialog_host.h"
#include "viewer_resources.h"
#include "viewer_window.h"

namespace test {

// Answers every file dialog with answer (empty: cancel) and notes the
// request.
struct FileAnswerHost : user::NullDialogHost {
  std::string answer;
  user::FileRequest seen;
  int asked = 0;
  bool ChooseFile(const user::FileRequest& request, std::string* path) override {
    seen = request;
    ++asked;
    if (answer.empty()) return false;
    *path = answer;
    return true;
  }
};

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

inline void Drain() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

class LiveViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Drain();
    saved_ = ProgramResources();
    RegisterResources(ViewerResources());
    user::InstallDialogHost(&host);
    lstrcpy(TheViewerState().iniPath, (dir + "/kova.ini").c_str());
  }
  void TearDown() override {
    if (window) {
      window->Destroy();
      delete window;
    }
    Drain();
    user::InstallDialogHost(nullptr);
    RegisterResources(saved_);
  }
  // The main window showing startFile.
  ViewerWindow& Open(const std::string& startFile) {
    window = new ViewerWindow(startFile.c_str());
    window->Create(SW_SHOW);
    Drain();
    return *window;
  }
  std::string WindowText(HWND hwnd) {
    char text[2048] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
  }

  struct App : KApplication {
    App() : KApplication("Kova", 1, 0, const_cast<char*>(""), SW_SHOWNORMAL) {}
  } app;
  std::string dir = ScratchDir("viewer");
  FileAnswerHost host;
  ViewerWindow* window = nullptr;

 private:
  ResourceTable saved_;
};

}  // namespace test
