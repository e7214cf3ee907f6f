// WinHelp: the help file is shown by the help section of the desktop.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host.h"
#include "shell_exec.h"
#include "user/desktop.h"

// WinHelp
BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD data) {
  user::HelpHost& help = user::TheHelpHost();
  if (command == HELP_QUIT) {
    help.Close();
    return TRUE;
  }
  if (command != HELP_INDEX && command != HELP_CONTEXT) return FALSE;
  std::string hostPath;
  struct stat st;
  if (!helpFile || !host::ResolvePath(helpFile, hostPath) || stat(hostPath.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return FALSE;
  std::string anchor = command == HELP_CONTEXT ? std::to_string(data) : std::string();
  return help.Show(hostPath.c_str(), anchor.c_str());
}
