/*
 * Passes a file on to another program, through a command line or a drag.
 */
#include "file_drag.h"

#include "brisa.h"
#include "filer_resources.h"
#include "program_link.h"
#include "shell.h"
#include "shell_exec.h"

int ViewerCommand(char* out, const char* iniPath, const char* file) {
  return ProgramCommandLine(out, MAX_PATH_BYTES, iniPath, "kova", file);
}

void OpenInViewer(const char* iniPath, const char* file) {
  char command[MAX_PATH_BYTES];
  // A result of 0 means there is no usable command line, so nothing is started.
  if (ViewerCommand(command, iniPath, file)) WinExec(command, SW_SHOW);
}

void DragOut(HWND window, const char* file) {
  HINSTANCE instance = GetProgramInstance();
  HCURSOR refused = LoadCursor(instance, kCursorNotAllowed);
  HCURSOR accepted = LoadCursor(instance, kCursorSingle);
  DragFileOut(window, file, refused, accepted);
  // The cursors must outlive the drag, so they are destroyed after it returns.
  DestroyCursor(refused);
  DestroyCursor(accepted);
}
