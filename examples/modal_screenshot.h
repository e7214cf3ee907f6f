// A picture of the desktop's own modal window (a message box), which has
// no window handle of the program's and so is out of SaveScreenshot's reach.
#pragma once

// Saves a PNG of the application-modal host window at hostPath (UTF-8) and
// closes that window as if its default button was pressed. false when no
// modal window is shown or the file cannot be written.
bool SaveModalScreenshotAndClose(const char* hostPath);
