// The program entry: main() hands argv to PlatformMain, which makes the
// 16-bit platform's WinMain arguments from it.
#include <cstdio>
#include <string>

#include "host.h"
#include "user.h"

namespace {

// The program's instance handle; module handles below 32 are error codes.
constexpr HINSTANCE kProgramInstance = 0x0100;

// Words with blanks, and empty ones, are put in double quotes.
bool NeedsQuotes(const std::string& word) {
  return word.empty() || word.find_first_of(" \t") != std::string::npos;
}

}  // namespace

// PlatformMain
int PlatformMain(int argc, char** argv, WINMAINPROC winMain) {
  if (!winMain) return 1;
  std::string cmdLine;
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    std::string word;
    // A file CP932 cannot name is passed on under its stand-in.
    if (!host::Cp932FromUtf8(argv[i], word) && !host::Cp932PathFromHost(argv[i], word)) {
      std::fprintf(stderr, "%s: cannot use the argument \"%s\": it has characters outside CP932\n",
                   argv[0] ? argv[0] : "program", argv[i]);
      return 1;
    }
    if (!cmdLine.empty()) cmdLine += ' ';
    cmdLine += NeedsQuotes(word) ? "\"" + word + "\"" : word;
  }
  return winMain(kProgramInstance, 0, cmdLine.data(), SW_SHOWNORMAL);
}

// GetProgramInstance
HINSTANCE GetProgramInstance() { return kProgramInstance; }
