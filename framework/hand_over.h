// The single-instance hand-over both programs use: a second start gives its
// command line, as one path, to the window of the program that already runs,
// in a moveable global block that the receiver owns and frees.
#pragma once

#include "platform.h"

// text without one pair of surrounding double quotes, made absolute against
// the current directory (a relative path means the starting program's
// directory, which the running one does not share). Empty when text is
// empty or the result does not fit MAX_PATH_BYTES.
void CommandLinePath(const char* text, char* out);

// When a window of className runs: sends it message with the command line
// as one path (nothing for an empty one) and returns 1. 0 when none runs.
int HandOverToRunningInstance(const char* className, UINT message, const char* cmdLine);

// The receiver's side: the path in block (one pair of quotes removed, empty
// when it does not fit) into out, and the block freed.
void TakeHandedOverPath(HGLOBAL block, char* out);
