// The zoom commands of the View menu and of the keys + - 0 (and Ctrl with
// the wheel): a step in or out, a whole factor 1 to 8, or "fit to the
// screen". The zoom stays while the user steps through the pictures.
#pragma once

#include "platform.h"

class ViewerWindow;

// One step in (direction 1) or out (-1): kCmdZoomIn and kCmdZoomOut.
void StepZoom(ViewerWindow& w, int direction);
// A whole factor 1..8, or kZoomFit: kCmdZoom1..kCmdZoom8 and kCmdZoomFit.
void SetZoom(ViewerWindow& w, int zoom);

// The View menu's state: the zoom shown is checked, factors too large to
// draw the picture at are grayed.
void CheckZoomItems(ViewerWindow& w, HMENU menu);
