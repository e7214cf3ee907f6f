/*
 * Starts the filer unless a running one takes the path. FilerMain runs a FilerApp, whose hooks
 * create and delete the main window.
 */
#include "filer_app.h"

#include "brisa.h"
#include "filer_window.h"
#include "grid_keys.h"
#include "program_link.h"

void FilerApp::InitMainWindow() {
  FilerState& filer = TheFilerState();
  MYMAKEPRIVATEPATH(hInstance, filer.iniPath, nullptr, nullptr, "kova", ".ini");
  MYMAKEPRIVATEPATH(hInstance, filer.installedDecoder, nullptr, nullptr, "deckova", ".so");
  // The paths must be filled in first: the FilerWindow constructor reads its settings from
  // iniPath.
  mainWindow = new FilerWindow(cmdLine);
  accelerators = LoadAccelerators(hInstance, kFilerKeysName);
}

void FilerApp::DestroyMainWindow() {
  delete static_cast<FilerWindow*>(mainWindow);
  mainWindow = nullptr;
}

int FilerMain(HINSTANCE instance, HINSTANCE prevInstance, char* cmdLine, int cmdShow) {
  // A second start without a path changes nothing.
  if (HandOverToRunningInstance(kFilerClassName, kFilerHandOverMessage, cmdLine)) return 0;
  // A nonzero prevInstance ends this start even when nothing was handed over.
  if (prevInstance != 0) return 0;
  RemoveOldDragCopies();
  FilerApp app(kFilerTitle, instance, 0, cmdLine, cmdShow);
  app.Run();
  return app.exitCode;
}
