// The help window of WinHelp: a text browser showing the help file (HTML
// with numbered topic anchors, see shell_exec.h).
#pragma once

#include "user/desktop.h"

class QTextBrowser;

namespace qtdriver {

// The help section: the help window WinHelp shows its files in.
user::HelpHost* QtHelpSection();
// The help window, null until the first request made it.
QTextBrowser* HelpBrowser();

}  // namespace qtdriver
