// The desktop's message box, file and colour dialogs for the dialog manager
// (the dialogs section of user/desktop.h), shown while the program's own queue keeps running.
#pragma once

#include "user/desktop.h"

class QWidget;

namespace qtdriver {

// The Qt dialogs section (and Qt's own texts in the user's language); needs
// the QApplication to exist.
user::DialogHost* QtDialogSection();

// The width a window's title bar needs to show its whole title in bold
// beside the window manager's buttons; message boxes are at least as wide.
int TitleBarWidth(const QWidget& window);

}  // namespace qtdriver
