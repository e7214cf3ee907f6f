// WinHelp: the help file is shown by the host's help window; without one
// the requests are only recorded.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host.h"
#include "shell_exec.h"

namespace user {
namespace {

// Resolves a help file to a host path and hands it, with an optional topic anchor, to whichever
// help host is installed. When none is installed, or null is installed, a built-in host overwrites
// one static record with the latest request and counts shows and closes, which LastHelpRequest
// exposes.
HelpRequest& Recorded() {
  static HelpRequest request;
  return request;
}

struct RecordingHelpHost : HelpHost {
  bool Show(const char* hostPath, const char* anchor) override {
    HelpRequest& r = Recorded();
    ++r.shows;
    std::snprintf(r.hostPath, sizeof r.hostPath, "%s", hostPath);
    std::snprintf(r.anchor, sizeof r.anchor, "%s", anchor);
    return true;
  }
  void Close() override { ++Recorded().closes; }
};

HelpHost* Recording() {
  static RecordingHelpHost recording;
  return &recording;
}

HelpHost*& Installed() {
  static HelpHost* host = Recording();
  return host;
}

}  // namespace

void InstallHelpHost(HelpHost* host) { Installed() = host ? host : Recording(); }

const HelpRequest& LastHelpRequest() { return Recorded(); }

}  // namespace user

// WinHelp
BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD data) {
  user::HelpHost& help = *user::Installed();
  if (command == HELP_QUIT) {
    help.Close();
    return TRUE;
  }
  if (command != HELP_INDEX && command != HELP_CONTEXT) return FALSE;
  std::string hostPath;
  struct stat st;
  // A missing file or a directory fails here, before the help host is called.
  if (!helpFile || !host::ResolvePath(helpFile, hostPath) || stat(hostPath.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return FALSE;
  // HELP_CONTEXT passes its number as decimal text, so 42 becomes "42"; HELP_INDEX passes an empty
  // anchor.
  std::string anchor = command == HELP_CONTEXT ? std::to_string(data) : std::string();
  return help.Show(hostPath.c_str(), anchor.c_str());
}
