// How a file leaves the filer: opened in the viewer, which the filer starts
// beside itself with the file's path, or dragged out of the grid onto any
// window that takes dropped files. "SingleClick" decides the gestures:
//   single-click mode: hovering highlights a cell, a press opens its file;
//   double-click mode: a press selects, a double click opens, moving with
//                      the button down drags the selected file.
#pragma once

#include "filer_window.h"

// The viewer's command line for file into out (MAX_PATH_BYTES): the program
// "kova" beside iniPath, then the file's path, each word in double quotes.
// 0 when it does not fit or the path holds a double quote (a command line
// cannot carry one).
int ViewerCommand(char* out, const char* iniPath, const char* file);
// Starts the viewer on list position p. A viewer that cannot be started is
// not reported.
void OpenInViewer(FilerWindow& window, int p);
// WM_MOUSEMOVE: the hover highlight, or the drag of the selected file.
void FilerMouseMove(FilerWindow& window, LPARAM lParam);
// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK.
void FilerClick(FilerWindow& window, UINT message, LPARAM lParam);
