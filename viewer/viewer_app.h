// The viewer's program entry and application object.
#pragma once

#include <span>

#include "dialogs.h"
#include "framework.h"

class ViewerApp : public KApplication {
 public:
  using KApplication::KApplication;
  // Finds the settings file, takes the start file from the command line and
  // makes the main window.
  void InitMainWindow() override;
};

// The start file of a command line: its last word that is no option
// (options begin with "-"; "/" begins an absolute path here), made absolute
// against the current directory. Empty when there is none.
void StartFileOf(const char* cmdLine, char* out);

// A second start hands its command line to the running viewer and ends; the
// first one runs the viewer.
int ViewerMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow);

// The viewer's dialog templates, for RegisterDialogs.
std::span<const DialogResource> ViewerDialogs();
