// The scroll position a scroll-bar message asks for: a line or page step
// either way or the dragged thumb, kept inside the bar's range. Other codes
// leave the position as it is.
#pragma once

#include "platform.h"

int16_t ScrollTarget(HWND hwnd, int bar, WORD code, int16_t position, int16_t thumb, int line,
                     int page);

// The position a wheel turn asks for: an eighth of the visible length
// (visible pixels along the bar) per notch of delta (WM_MOUSEWHEEL's),
// kept inside the bar's range.
int16_t WheelTarget(HWND hwnd, int bar, int16_t position, int delta, int visible);
