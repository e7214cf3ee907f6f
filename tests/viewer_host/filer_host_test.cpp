// The filer under a window manager: the key that changes the directory
// reaches the program through the X server (the system menu's Alt+Space is
// the window manager's own).
#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>

#include <string>

#include "filer_harness.h"
#include "host_input.h"
#include "qt_window.h"
#include "test_support.h"
#include "viewer_harness.h"
#include "viewer_host.h"
#include "wm_support.h"

namespace {

qtdriver::HostWindow* Host(HWND hwnd) { return qtdriver::FindHostWindow(hwnd); }

class FilerOnTheHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hosttest::SkipReason().empty()) GTEST_SKIP() << hosttest::SkipReason();
    if (!hosttest::OnX()) GTEST_SKIP() << "needs the X server";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "needs xdotool";
    dir = test::ScratchDir("filer-" + hosttest::HostName());
    ASSERT_TRUE(harness::WritePicture(dir + "/a.mag", 40, 24));
    main = harness::OpenFiler(dir + "/a.mag", dir + "/kova.ini");
    ASSERT_NE(main, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host(main)));
    Pump();
  }
  void TearDown() override {
    harness::CloseFiler();
    hosttest::Pump(harness::TranslateFilerKey, 0);
  }
  static void Pump() { hosttest::Pump(harness::TranslateFilerKey); }

  std::string dir;
  HWND main = 0;
};

TEST_F(FilerOnTheHost, CtrlLReachesTheFilerUnderAWindowManager) {
  wmtest::XServer x11;
  bool framed = false;
  ASSERT_TRUE(hosttest::PumpUntil(harness::TranslateFilerKey, [&] {
    x11.Frame(*Host(main), &framed);
    return framed;
  }));
  EXPECT_EQ(harness::FilerPattern(), dir + "/*.mag");
  const std::string id = std::to_string(Host(main)->winId());
  ASSERT_TRUE(hosttest::Xdotool({"windowactivate", "--sync", id}));
  Pump();
  // Ctrl is held while L goes down and while the filer takes it, as a hand
  // holds it.
  ASSERT_TRUE(hosttest::Xdotool({"keydown", "ctrl"}));
  Pump();
  ASSERT_TRUE(hosttest::Xdotool({"key", "l"}));
  EXPECT_TRUE(hosttest::PumpUntil(harness::TranslateFilerKey,
                                  [] { return harness::ChangeDirectoryAsked() == 1; }))
      << harness::ChangeDirectoryAsked();
  ASSERT_TRUE(hosttest::Xdotool({"keyup", "ctrl"}));
  Pump();
  // L alone is no key of the filer's.
  ASSERT_TRUE(hosttest::Xdotool({"key", "l"}));
  Pump();
  EXPECT_EQ(harness::ChangeDirectoryAsked(), 1);
}

}  // namespace
