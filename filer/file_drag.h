// How a file leaves the filer: opened in the viewer, which the filer starts
// beside itself with the file's path, or dragged out of the grid onto any
// window that takes dropped files.
#pragma once

#include "platform.h"

// The viewer's command line for file into out (MAX_PATH_BYTES): the program
// "kova" beside iniPath, then the file's path, each word in double quotes.
// 0 when it does not fit or the path holds a double quote (a command line
// cannot carry one).
int ViewerCommand(char* out, const char* iniPath, const char* file);
// Starts the viewer beside the settings file iniPath on file. A viewer that
// cannot be started is not reported.
void OpenInViewer(const char* iniPath, const char* file);
// Drags file out of window until the button is let go. The drag is the
// desktop's own, so any program that takes files can receive it; the
// target gets WM_DROPFILES with a drop block holding the file's path and
// the drop point in its client coordinates. The filer's cursors show
// whether the window under the pointer takes files.
void DragOut(HWND window, const char* file);
