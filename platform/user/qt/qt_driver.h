// The Qt 6 host driver of the user layer (libkovaqt.so). A program installs
// it first thing in main(), before PlatformMain:
//
//   int main(int argc, char** argv) {
//     InstallQtDriver(argc, argv);
//     return PlatformMain(argc, argv, WinMain);
//   }
#pragma once

#include "user.h"

// Creates the QApplication (asking for the xcb platform when DISPLAY is set
// and QT_QPA_PLATFORM is not, since the programs place windows, capture the
// mouse and move the pointer, which Wayland clients may not) and installs
// every section of the desktop (user/desktop.h) over Qt. Qt may take
// its own options out of argv. Call it once; later calls do nothing.
void InstallQtDriver(int& argc, char** argv);
