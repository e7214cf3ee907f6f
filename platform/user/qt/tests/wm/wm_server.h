// A real X server with a window manager for the tests that need one.
#pragma once

#include <string>
#include <vector>

namespace wmtest {

// Starts Xvfb (1280 x 1024) on a display it chooses and openbox on it,
// waits until openbox frames windows, and points DISPLAY and Qt's platform
// at it; both end with this process. false with *skipReason when Xvfb or
// openbox is missing, with *failure when one did not start.
bool StartXvfbWithOpenbox(std::string* skipReason, std::string* failure);

// Runs xdotool with words on the test's display (the pointer, buttons and
// keys as a user's); true when it ran and succeeded.
bool Xdotool(std::vector<std::string> words);

}  // namespace wmtest
