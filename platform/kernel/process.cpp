// WinExec: starting another program from a command line, with an argument
// vector and never through a shell.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "shell_exec.h"

extern char** environ;

namespace {

// Words separated by blanks and tabs; a pair of double quotes holds blanks
// and is not part of the word.
std::vector<std::string> SplitWords(const char* line) {
  std::vector<std::string> words;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return words;
    std::string word;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"')
        quoted = !quoted;
      else
        word += *p;
    }
    words.push_back(word);
  }
}

// A program named without a directory lies beside the running program.
std::string ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  char self[MAX_PATH_BYTES];
  int n = GetModuleFileName(0, self, sizeof self);
  std::string dir(self, static_cast<size_t>(n));
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? name : dir.substr(0, slash + 1) + name;
}

UINT SpawnError(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: return kErrorAccessDenied;
    case ENOEXEC: return kErrorBadFormat;
    default: return kErrorOutOfMemory;
  }
}

// A successful start: the process id folded into 32..0xFFFF.
UINT StartedResult(pid_t pid) {
  return static_cast<UINT>(kModuleErrorLimit + static_cast<unsigned>(pid) % (0x10000u - kModuleErrorLimit));
}

}  // namespace

// WinExec
UINT WinExec(const char* cmdLine, UINT) {
  if (!cmdLine) return kErrorFileNotFound;
  std::vector<std::string> words = SplitWords(cmdLine);
  if (words.empty()) return kErrorFileNotFound;
  std::vector<std::string> args;
  std::string program;
  if (!host::ResolvePath(ProgramPath(words[0]).c_str(), program)) return kErrorFileNotFound;
  struct stat st;
  if (stat(program.c_str(), &st) != 0) return kErrorFileNotFound;
  if (!S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0) return kErrorAccessDenied;
  args.push_back(program);
  for (size_t i = 1; i < words.size(); ++i) {
    std::string utf8;
    if (!host::Utf8FromCp932(words[i], utf8)) return kErrorFileNotFound;
    args.push_back(utf8);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error) return SpawnError(error);
  // The started program runs on its own; its exit status is collected so
  // that it leaves no zombie behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return StartedResult(pid);
}
