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

namespace {

constexpr char kOpenTitle[] = "オープン";
constexpr char kOpenFilter[] =
    "全ての形式\0*.bmp;*.mag;*.pi;*.mki\0BMP(*.bmp)\0*.bmp\0MAG(*.mag)\0*.mag\0Pi(*.pi)\0*.pi\0"
    "MKI(*.mki)\0*.mki\0";
constexpr char kFilerProgram[] = "kovafile";

void Open(ViewerWindow& w, WORD) {
  char file[MAX_PATH_BYTES];
  lstrcpy(file, w.path);
  if (MYGETOPENFILENAME(w.hwnd, kOpenTitle, file, kOpenFilter)) w.OpenPath(file);
}

// Previous and next: nothing at either end of the list.
void Step(ViewerWindow& w, WORD id) {
  int i = w.currentIndex + (id == kCmdNext ? 1 : -1);
  if (i >= 0 && i < w.list.count) w.ShowEntry(i);
}

// The arrow keys scroll the picture as one wheel notch does.
void ScrollByKey(ViewerWindow& w, WORD id) {
  const int delta = id == kCmdScrollUp ? WHEEL_DELTA : -WHEEL_DELTA;
  SendMessage(w.view->hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(delta), 0);
}

// The filer is started beside the viewer on the shown list entry.
void StartFiler(ViewerWindow& w, WORD) {
  char entry[MAX_PATH_BYTES];
  MYMAKEPATH(entry, w.path, nullptr, nullptr, NameOf(w.list, w.currentIndex), "");
  char command[2 * MAX_PATH_BYTES + 8];
  if (ProgramCommandLine(command, sizeof command, TheViewerState().iniPath, kFilerProgram, entry))
    WinExec(command, SW_SHOW);
}

// The full-screen window releases itself when it closes.
void FullScreen(ViewerWindow& w, WORD id) {
  (new FullScreenView(&w, 0, w.wingDC, &w.Shown(), id == kCmdFullScreenEnlarge))->Create(SW_SHOW);
}

void Copy(ViewerWindow& w, WORD id) { CopyImage(w, id == kCmdCopyWithoutMargins); }

constexpr CommandBinding kCommands[] = {
    {kCmdOpen, Open, false},
    {kCmdSave, [](ViewerWindow& w, WORD) { SaveImage(w); }, true},
    {kCmdExit, [](ViewerWindow& w, WORD) { w.Close(); }, false},
    {kCmdFiler, StartFiler, true},
    {kCmdFirst, [](ViewerWindow& w, WORD) { w.ShowEntry(0); }, false},
    {kCmdLast, [](ViewerWindow& w, WORD) { w.ShowEntry(w.list.count - 1); }, false},
    {kCmdScrollUp, ScrollByKey, false},
    {kCmdScrollDown, ScrollByKey, false},
    {kCmdPrevious, Step, false},
    {kCmdNext, Step, false},
    {kCmdContinuous, [](ViewerWindow& w, WORD) { StartContinuousDisplay(w); }, false},
    {kCmdViewerSettings, [](ViewerWindow& w, WORD) { RunViewerSettings(w); }, false},
    {kCmdFilerSettings, [](ViewerWindow& w, WORD) { RunFilerSettings(w); }, false},
    {kCmdCopy, Copy, true},
    {kCmdCopyWithoutMargins, Copy, true},
    {kCmdPaste, [](ViewerWindow& w, WORD) { PasteImage(w); }, false},
    {kCmdInformation, [](ViewerWindow& w, WORD) { ShowImageInformation(w); }, true},
    {kCmdAspectCorrection, [](ViewerWindow& w, WORD) { w.ToggleAspectCorrection(); }, false},
    {kCmdCombine, SpecialOpen, false},
    {kCmdLoadPalette, SpecialOpen, false},
    {kCmdConnectTop, SpecialOpen, false},
    {kCmdConnectBottom, SpecialOpen, false},
    {kCmdConnectLeft, SpecialOpen, false},
    {kCmdConnectRight, SpecialOpen, false},
    {kCmdFullScreen, FullScreen, true},
    {kCmdFullScreenEnlarge, FullScreen, true},
    {kCmdHelp, [](ViewerWindow& w, WORD) { ViewerHelp(w.hwnd, HELP_INDEX, 0); }, false},
    {kCmdAbout, [](ViewerWindow& w, WORD) { RunAbout(w); }, false},
};

}  // namespace

std::span<const CommandBinding> CommandBindings() { return kCommands; }

const CommandBinding* FindCommand(WORD id) {
  const CommandBinding* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                             [id](const CommandBinding& c) { return c.id == id; });
  return found == std::end(kCommands) ? nullptr : found;
}
