// The Qt driver's test program: real widgets on Qt's offscreen platform,
// chosen here before the QApplication exists (whatever the environment says:
// the tests never need a display).
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <cstdio>

#include "qt_driver.h"

namespace {

// The offscreen platform says so for every window it cannot raise or grab
// the keyboard for; everything else Qt says is kept.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietHandler);
  InstallQtDriver(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
