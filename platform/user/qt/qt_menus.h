// Menus as Qt shows them: the core's menu data read into QMenuBar and QMenu
// each time they open.
#pragma once

#include <QPoint>

#include "qt_window.h"

namespace qtdriver {

// Shows menu (0: none) as window's menu bar. While a popup of the bar is
// open only texts and states change; a new layout waits until it closes.
void ShowMenuBar(HostWindow* window, HMENU menu);
// Opens the bar's first enabled popup, as F10 does; arrows and Escape then
// work as in a bar opened with the mouse.
void OpenBarForKeyboard(HostWindow* window);
// Shows menu as a popup at a screen point and runs the host's events until
// it closes (never QMenu::exec); the chosen id, 0 when dismissed.
UINT RunPopup(HostWindow* owner, HMENU menu, QPoint screen);

}  // namespace qtdriver
