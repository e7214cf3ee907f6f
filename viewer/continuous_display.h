// The continuous display (連続表示): the list entries after the shown one in
// turn, each on screen for at least the "SlideInterval" setting, driven by
// the main window's timer so that the viewer stays responsive between
// pictures. A click, a key or a command stops it (sequenceActive), and it
// ends on the last entry of the list.
#pragma once

#include "platform.h"

class ViewerWindow;

// The main window's timer that ends each picture's interval.
constexpr UINT kContinuousTimer = 1;

// Command 118: from the entry after the shown one (entry 0 after the last).
void StartContinuousDisplay(ViewerWindow& w);
// WM_TIMER kContinuousTimer: the next entry, unless the display was stopped.
void ContinuousDisplayStep(ViewerWindow& w);
