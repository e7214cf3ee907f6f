// The test program of windows under a real window manager: its own Xvfb on
// a free display with openbox on it (wm_server.h), started when the tests
// run (not when they are listed) and ended with this process. Without Xvfb
// or openbox every test skips and says why.
#include <gtest/gtest.h>

#include <string>

#include "qt_driver.h"
#include "wm_server.h"
#include "wm_support.h"

namespace wmtest {

std::string& SkipReason() {
  static std::string reason;
  return reason;
}

namespace {

class WindowManagerEnvironment : public ::testing::Environment {
 public:
  WindowManagerEnvironment(int* argc, char** argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    std::string failure;
    if (!StartXvfbWithOpenbox(&SkipReason(), &failure)) {
      ASSERT_TRUE(failure.empty()) << failure;
      return;
    }
    InstallQtDriver(*argc_, argv_);
  }

 private:
  int* argc_;
  char** argv_;
};

}  // namespace
}  // namespace wmtest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new wmtest::WindowManagerEnvironment(&argc, argv));
  return RUN_ALL_TESTS();
}
