// The running program's own file name.
#include <unistd.h>

#include <string>

#include "host.h"
#include "kernel.h"

namespace {

// The program's path in CP932, read once: the settings calls ask for it at
// every key. Empty when it cannot be read or converted.
const std::string& ProgramPath() {
  static const std::string path = [] {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string name;
    if (n <= 0 || !host::Cp932PathFromHost(std::string(buffer, static_cast<size_t>(n)), name))
      name.clear();
    return name;
  }();
  return path;
}

}  // namespace

// GetModuleFileName: the program's path in CP932 (stand-ins for names CP932
// cannot hold); empty when it does not fit size - 1 bytes.
int GetModuleFileName(HINSTANCE, char* out, int size) {
  if (!out || size <= 0) return 0;
  const std::string& name = ProgramPath();
  if (name.empty() || name.size() >= static_cast<size_t>(size)) {
    out[0] = 0;
    return 0;
  }
  name.copy(out, name.size());
  out[name.size()] = 0;
  return static_cast<int>(name.size());
}
