// Opening files in the viewer and dragging them out. The drag is the
// desktop's own (DragFileOut), so any program that takes files can receive
// it; the target gets WM_DROPFILES with a drop block holding the file's path
// and the drop point in its client coordinates. The filer's cursors show
// whether the window under the pointer takes files.
#include "file_drag.h"

#include "brisa.h"
#include "filer_resources.h"
#include "program_link.h"
#include "shell.h"
#include "shell_exec.h"

namespace {

// Drags the selected file until the button is let go.
void DragOut(FilerWindow& w) {
  const char* path = w.FullPath(w.PositionOf(w.hotCell));
  w.dragArmed = 0;
  if (path == nullptr) return;
  HINSTANCE instance = GetProgramInstance();
  HCURSOR refused = LoadCursor(instance, kCursorNotAllowed);
  HCURSOR accepted = LoadCursor(instance, kCursorSingle);
  DragFileOut(w.hwnd, path, refused, accepted);
  DestroyCursor(refused);
  DestroyCursor(accepted);
}

}  // namespace

int ViewerCommand(char* out, const char* iniPath, const char* file) {
  return ProgramCommandLine(out, MAX_PATH_BYTES, iniPath, "kova", file);
}

void OpenInViewer(FilerWindow& w, int p) {
  const char* path = w.FullPath(p);
  char command[MAX_PATH_BYTES];
  if (path != nullptr && ViewerCommand(command, TheFilerState().iniPath, path))
    WinExec(command, SW_SHOW);
}

void FilerMouseMove(FilerWindow& w, LPARAM lParam) {
  if (TheFilerState().singleClick == 0) {
    // The first move after a press on a cell starts the drag, while the
    // button is still held: a release outside the window, which the filer
    // does not see, leaves nothing to drag.
    if (w.dragArmed && GetAsyncKeyState(VK_LBUTTON) < 0)
      DragOut(w);
    else
      w.dragArmed = 0;
    return;
  }
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int cell = w.HitTest(pt);
  ClientToScreen(w.hwnd, &pt);
  if (cell != -1 && WindowFromPoint(pt) == w.hwnd) {
    // The capture reports the move that leaves the window.
    if (w.hotCell == -1) SetCapture(w.hwnd);
    w.Highlight(cell);
  } else if (w.hotCell != -1) {
    ReleaseCapture();
    w.Highlight(-1);
  }
}

void FilerClick(FilerWindow& w, UINT message, LPARAM lParam) {
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int cell = w.HitTest(pt);
  if (cell == -1) return;
  int p = w.PositionOf(cell);
  if (message == WM_LBUTTONDBLCLK || TheFilerState().singleClick != 0) {
    OpenInViewer(w, p);
    return;
  }
  w.dragArmed = 1;
  w.Highlight(cell);
}
