// The filer's program entry and application object.
#pragma once

#include "framework.h"

// The filer's WinMain. A second start hands its path to the running filer
// (WM_USER + 102) and ends at once; otherwise the filer runs until its
// window closes.
int FilerMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow);

// Computes the settings file's path (kova.ini beside the program) and makes
// the FilerWindow for the command line.
class FilerApp : public KApplication {
 public:
  using KApplication::KApplication;
  void InitMainWindow() override;
  void DestroyMainWindow() override;
};
