// The running program's own file name.
#include <unistd.h>

#include <string>

#include "host.h"
#include "kernel.h"

// GetModuleFileName: the program's path in CP932 (stand-ins for names CP932
// cannot hold); empty when it does not fit size - 1 bytes.
int GetModuleFileName(HINSTANCE, char* out, int size) {
  if (!out || size <= 0) return 0;
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string name;
  if (n <= 0 || !host::Cp932PathFromHost(std::string(buffer, static_cast<size_t>(n)), name) ||
      name.size() >= static_cast<size_t>(size)) {
    out[0] = 0;
    return 0;
  }
  name.copy(out, name.size());
  out[name.size()] = 0;
  return static_cast<int>(name.size());
}
