// The main window's command table and the commands that have no file of
// their own: open, stepping through the list, scrolling by key, the
// continuous display, the filer, the full-screen display, exit and help.
#include "command_table.h"

#include <algorithm>

#include "brisa.h"
#include "clipboard_commands.h"
#include "continuous_display.h"
#include "full_screen_view.h"
#include "image_information.h"
#include "image_view.h"
#include "program_link.h"
#include "save_dialog.h"
#include "settings_dialogs.h"
#include "special_open.h"
#include "viewer_state.h"
#include "viewer_window.h"
#include "zoom.h"
#include "zoom_commands.h"

namespace {

constexpr char kOpenTitle[] = "オープン";
constexpr char kOpenFilter[] =
    "全ての形式\0*.bmp;*.mag;*.pi;*.mki\0BMP(*.bmp)\0*.bmp\0MAG(*.mag)\0*.mag\0Pi(*.pi)\0*.pi\0"
    "MKI(*.mki)\0*.mki\0";
constexpr char kFilerProgram[] = "kovafile";

void Open(ViewerWindow& w, int) {
  char file[MAX_PATH_BYTES];
  lstrcpy(file, w.path);
  if (MYGETOPENFILENAME(w.hwnd, kOpenTitle, file, kOpenFilter)) w.OpenPath(file);
}

// Previous and next: nothing at either end of the list.
void Step(ViewerWindow& w, int step) {
  int i = w.currentIndex + step;
  if (i >= 0 && i < w.list.count) w.ShowEntry(i);
}

// The arrow keys scroll the picture as one wheel notch does.
void ScrollByKey(ViewerWindow& w, int delta) {
  SendMessage(w.view->hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(delta), 0);
}

// The filer is started beside the viewer on the shown list entry.
void StartFiler(ViewerWindow& w, int) {
  char entry[MAX_PATH_BYTES];
  w.EntryPath(w.currentIndex, entry);
  char command[2 * MAX_PATH_BYTES + 8];
  if (ProgramCommandLine(command, sizeof command, TheViewerState().iniPath, kFilerProgram, entry))
    WinExec(command, SW_SHOW);
}

// The full-screen window releases itself when it closes.
void FullScreen(ViewerWindow& w, int enlarge) {
  (new FullScreenView(&w, 0, w.wingDC, &w.Shown(), enlarge))->Create(SW_SHOW);
}

constexpr CommandBinding kCommands[] = {
    {kCmdOpen, Open, 0, false},
    {kCmdSave, [](ViewerWindow& w, int) { SaveImage(w); }, 0, true},
    {kCmdExit, [](ViewerWindow& w, int) { w.Close(); }, 0, false},
    {kCmdFiler, StartFiler, 0, true},
    {kCmdFirst, [](ViewerWindow& w, int) { w.ShowEntry(0); }, 0, false},
    {kCmdLast, [](ViewerWindow& w, int) { w.ShowEntry(w.list.count - 1); }, 0, false},
    {kCmdScrollUp, ScrollByKey, WHEEL_DELTA, false},
    {kCmdScrollDown, ScrollByKey, -WHEEL_DELTA, false},
    {kCmdPrevious, Step, -1, false},
    {kCmdNext, Step, 1, false},
    {kCmdContinuous, [](ViewerWindow& w, int) { StartContinuousDisplay(w); }, 0, false},
    {kCmdViewerSettings, [](ViewerWindow& w, int) { RunViewerSettings(w); }, 0, false},
    {kCmdFilerSettings, [](ViewerWindow& w, int) { RunFilerSettings(w); }, 0, false},
    {kCmdCopy, CopyImage, 0, true},
    {kCmdCopyWithoutMargins, CopyImage, 1, true},  // skip the blank margins
    {kCmdPaste, [](ViewerWindow& w, int) { PasteImage(w); }, 0, false},
    {kCmdInformation, [](ViewerWindow& w, int) { ShowImageInformation(w); }, 0, true},
    {kCmdAspectCorrection, [](ViewerWindow& w, int) { w.ToggleAspectCorrection(); }, 0, false},
    {kCmdCombine, SpecialOpen, kSpecialCombine, false},
    {kCmdLoadPalette, SpecialOpen, kSpecialLoadPalette, false},
    {kCmdConnectTop, SpecialOpen, kSpecialAttach, false},
    {kCmdConnectBottom, SpecialOpen, kSpecialAttach, false},
    {kCmdConnectLeft, SpecialOpen, kSpecialAttach, false},
    {kCmdConnectRight, SpecialOpen, kSpecialAttach, false},
    {kCmdFullScreen, FullScreen, 0, true},
    {kCmdFullScreenEnlarge, FullScreen, 1, true},  // enlarged to the screen
    {kCmdHelp, [](ViewerWindow& w, int) { ViewerHelp(w.hwnd, HELP_INDEX, 0); }, 0, false},
    {kCmdAbout, [](ViewerWindow& w, int) { RunAbout(w); }, 0, false},
    {kCmdZoomIn, StepZoom, 1, false},
    {kCmdZoomOut, StepZoom, -1, false},
    {kCmdZoomFit, SetZoom, kZoomFit, false},
    {kCmdZoom1, SetZoom, 1, false},
    {kCmdZoom1 + 1, SetZoom, 2, false},
    {kCmdZoom1 + 2, SetZoom, 3, false},
    {kCmdZoom1 + 3, SetZoom, 4, false},
    {kCmdZoom1 + 4, SetZoom, 5, false},
    {kCmdZoom1 + 5, SetZoom, 6, false},
    {kCmdZoom1 + 6, SetZoom, 7, false},
    {kCmdZoom8, SetZoom, 8, false},
};

}  // namespace

std::span<const CommandBinding> CommandBindings() { return kCommands; }

const CommandBinding* FindCommand(WORD id) {
  const CommandBinding* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                             [id](const CommandBinding& c) { return c.id == id; });
  return found == std::end(kCommands) ? nullptr : found;
}
