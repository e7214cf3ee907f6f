// The help window of WinHelp: a text browser showing the help file (HTML
// with numbered topic anchors, see shell_exec.h).
#pragma once

class QTextBrowser;

namespace qtdriver {

// Makes the help window WinHelp's host (InstallQtDriver does it).
void InstallHelpWindow();
// The help window, null until the first request made it.
QTextBrowser* HelpBrowser();

}  // namespace qtdriver
