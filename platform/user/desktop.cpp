// The installed desktop sections (desktop.h) and the section in force.
#include "user/desktop.h"

#include "gdi/gdi_objects.h"
#include "user/headless_desktop.h"

namespace user {
namespace {

// Built on first use with every section null, so the accessors below work before anything is
// installed.
DesktopHost& Installed() {
  static DesktopHost host;
  return host;
}

void TellGdi(UserDriver& driver) {
  int cx, cy;
  driver.ScreenSize(&cx, &cy);
  SetScreenSize(cx, cy);
}

}  // namespace

void InstallDesktop(const DesktopHost& host) {
  Installed() = host;
  TellGdi(Driver());
  SetTextRasterizer(host.text);
}

const DesktopHost& InstalledDesktop() { return Installed(); }

UserDriver& Driver() {
  if (UserDriver* d = Installed().windows) return *d;
  static bool told = (TellGdi(TheNullDriver()), true);
  (void)told;
  return TheNullDriver();
}

ClipboardHost& TheClipboardHost() {
  if (ClipboardHost* h = Installed().clipboard) return *h;
  return TheMemoryClipboard();
}

DragHost& TheDragHost() {
  if (DragHost* h = Installed().drag) return *h;
  return TheLocalDrag();
}

DialogHost& TheDialogHost() {
  if (DialogHost* h = Installed().dialogs) return *h;
  return TheNullDialogHost();
}

HelpHost& TheHelpHost() {
  if (HelpHost* h = Installed().help) return *h;
  return TheRecordingHelp();
}

InstanceLinkHost* TheInstanceLinkHost() { return Installed().instanceLink; }

}  // namespace user
