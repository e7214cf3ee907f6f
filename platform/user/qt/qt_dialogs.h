// The desktop's message box, file and colour dialogs for the dialog manager
// (user/dialog_host.h), shown while the program's own queue keeps running.
#pragma once

namespace qtdriver {

// Installs the Qt dialog host; needs the QApplication to exist.
void InstallDialogHost();

}  // namespace qtdriver
