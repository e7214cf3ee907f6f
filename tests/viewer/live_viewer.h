// The headless viewer of viewer_fixture.h for the command tests that run
// dialogs: an application object and file dialogs answered by the test
// (RunWithDialog acts inside the dialogs).
#pragma once

#include <string>

#include "desktop_section.h"
#include "framework.h"
#include "user/headless_desktop.h"
#include "viewer_fixture.h"

namespace test {

// A bundled sample picture (samples/ of this checkout).
inline std::string SampleFile(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/samples/" + name;
}

class LiveViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    test::ReplaceSection(&user::DesktopHost::dialogs, &host);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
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
