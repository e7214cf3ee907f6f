// How the two programs reach each other: the single-instance hand-over (a
// second start gives its command line, as one path, to the window of the
// program that already runs, in a moveable global block that the receiver
// owns and frees), and starting the other program beside oneself.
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

// The command line that starts program name from the folder of beside on
// file, both words in double quotes, into out (size bytes). 0 (out empty)
// when it does not fit or a word holds a double quote (a command line
// cannot carry one).
int ProgramCommandLine(char* out, int size, const char* beside, const char* name,
                       const char* file);
