// The test program of the viewer on the Qt driver. KOVA_TEST_HOST chooses
// the host: "offscreen" (Qt's offscreen platform, the default) or
// "openbox" (its own Xvfb with openbox, wm_server.h; without them every
// test skips). QT_SCALE_FACTOR from the environment sets the device pixel
// ratio. The host is started when the tests run, not when they are listed.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt_driver.h"
#include "viewer_host.h"
#include "wm_server.h"

namespace {

// The offscreen platform says so for every window it cannot raise or grab
// the keyboard for; everything else Qt says is kept.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

class HostEnvironment : public ::testing::Environment {
 public:
  HostEnvironment(int* argc, char** argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    const char* host = std::getenv("KOVA_TEST_HOST");
    hosttest::HostName() = host != nullptr ? host : "offscreen";
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) hosttest::HostName().append("-").append(scale);
    if (std::string(host != nullptr ? host : "") == "openbox") {
      std::string failure;
      if (!wmtest::StartXvfbWithOpenbox(&hosttest::SkipReason(), &failure)) {
        ASSERT_TRUE(failure.empty()) << failure;
        return;
      }
    } else {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      qInstallMessageHandler(QuietHandler);
    }
    InstallQtDriver(*argc_, argv_);
  }

 private:
  int* argc_;
  char** argv_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HostEnvironment(&argc, argv));
  return RUN_ALL_TESTS();
}
