/*
 * Runs one filer window at a time for the tests, held in g_filer between OpenFiler and CloseFiler.
 * While it is open, g_dialogs stands in for the desktop's dialog host, so a file dialog is
 * cancelled and counted.
 */
#include "filer_harness.h"

#include "desktop_section.h"
#include "file_answer_host.h"
#include "filer_resources.h"
#include "filer_window.h"
#include "grid_keys.h"
#include "resources.h"

namespace harness {
namespace {

FilerWindow* g_filer = nullptr;
HACCEL g_keys = 0;
test::FileAnswerHost g_dialogs;                // cancels every file dialog
user::DialogHost* g_desktopDialogs = nullptr;  // the desktop's own, while ours is in

}  // namespace

HWND OpenFiler(const std::string& path, const std::string& iniPath) {
  RegisterResources(FilerResources());
  FilerState& state = TheFilerState();
  // Reset first: done after the lstrcpy, it would wipe iniPath.
  state = FilerState{};
  lstrcpy(state.iniPath, iniPath.c_str());
  g_dialogs.asked = 0;
  // Must be read before the swap, or CloseFiler would put g_dialogs back instead of the desktop's
  // host.
  g_desktopDialogs = user::InstalledDesktop().dialogs;
  test::ReplaceSection(&user::DesktopHost::dialogs, &g_dialogs);
  g_keys = LoadAccelerators(GetProgramInstance(), kFilerKeysName);
  g_filer = new FilerWindow(path.c_str());
  g_filer->Create(SW_SHOWNORMAL);
  return g_filer->hwnd;
}

void CloseFiler() {
  if (!g_filer) return;
  delete g_filer;  // takes the window down
  g_filer = nullptr;
  UnregisterClass(kFilerClassName, 0);
  test::ReplaceSection(&user::DesktopHost::dialogs, g_desktopDialogs);
  TheFilerState() = FilerState{};
}

std::string FilerPattern() { return g_filer ? g_filer->Pattern() : ""; }

int ChangeDirectoryAsked() { return g_dialogs.asked; }

bool TranslateFilerKey(MSG* msg) {
  // With no filer open, main is 0 and the message is left to the caller.
  HWND main = g_filer ? g_filer->hwnd : 0;
  return main && msg->hwnd == main && TranslateAccelerator(main, g_keys, msg);
}

}  // namespace harness
