// The filer's window for the tests on the Qt driver, reached through plain
// calls so that the tests (which include Qt and keep UTF-8 literals) never
// include the filer's CP932 headers.
#pragma once

#include <string>

#include "platform.h"

namespace harness {

// The filer's window on path, made and shown as the program makes it, with
// its settings in iniPath; its change-directory dialog is answered with
// cancel, and counted. One at a time.
HWND OpenFiler(const std::string& path, const std::string& iniPath);
void CloseFiler();

// The pattern the grid shows.
std::string FilerPattern();
// How often the change-directory dialog was asked for.
int ChangeDirectoryAsked();

// Handles one message as the program's loop does: the filer's keys first.
// False when the message is none of them.
bool TranslateFilerKey(MSG* msg);

}  // namespace harness
