// The desktop's message box, file and colour dialogs for the dialog manager
// (user/dialog_host.h), shown while the program's own queue keeps running.
#pragma once

class QWidget;

namespace qtdriver {

// Installs the Qt dialog host; needs the QApplication to exist.
void InstallDialogHost();

// The width a window's title bar needs to show its whole title in bold
// beside the window manager's buttons; message boxes are at least as wide.
int TitleBarWidth(const QWidget& window);

}  // namespace qtdriver
