// Start-up of the viewer: the single-instance test, the settings file, the
// start file from the command line, and the main window.
#include "viewer_app.h"

#include "brisa.h"
#include "program_link.h"
#include "image_information.h"
#include "save_dialog.h"
#include "settings_dialogs.h"
#include "viewer_resources.h"
#include "viewer_window.h"

// Options begin with "-"; a word beginning with "/" is an absolute path here.
void StartFileOf(const char* cmdLine, char* out) {
  char word[MAX_PATH_BYTES], last[MAX_PATH_BYTES] = "";
  for (int i = 1; MYGETARG(word, cmdLine, i); ++i)
    if (word[0] != '-') lstrcpy(last, word);
  CommandLinePath(last, out);
}

std::span<const DialogResource> ViewerDialogs() {
  static const DialogResource dialogs[] = {kSaveDialogTemplate, kInfoDialogTemplate,
                                           kEnvDialogTemplate, kFilerEnvDialogTemplate,
                                           kAboutDialogTemplate};
  return dialogs;
}

void ViewerApp::InitMainWindow() {
  MYMAKEPRIVATEPATH(hInstance, TheViewerState().iniPath, nullptr, nullptr, nullptr, ".ini");
  char start[MAX_PATH_BYTES];
  StartFileOf(cmdLine, start);
  mainWindow = new ViewerWindow(start);
  accelerators = LoadAccelerators(hInstance, kViewerKeysName);
}

int ViewerMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow) {
  if (HandOverToRunningInstance(kViewerClassName, kHandOverMessage, cmdLine)) return 0;
  if (prevInstance) return 0;
  ViewerApp app("Kova", instance, 0, cmdLine, cmdShow);
  app.Run();
  return app.exitCode;
}
