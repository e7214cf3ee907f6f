// The test program of the programs' languages: on the Qt driver (Qt's
// offscreen platform), so that texts are measured with the fonts the
// desktop draws them in. CTest runs it once in English and once in
// Japanese (tests/CMakeLists.txt); the language is the process's own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qt_driver.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  InstallQtDriver(argc, argv);
  return RUN_ALL_TESTS();
}
