// Started by the archive tests in a process of its own, linked with the
// kernel but not with the archive libraries: says which of them are mapped
// before any file is touched, then for each path given what it reads as
// and which are mapped after it.
#include <cstdio>
#include <fstream>
#include <string>

#include "kernel.h"

namespace {

// The archive libraries mapped into this process, "-" for none.
std::string Mapped() {
  std::ifstream maps("/proc/self/maps");
  bool libarchive = false, liblhasa = false;
  for (std::string line; std::getline(maps, line);) {
    libarchive |= line.find("/libarchive.so") != std::string::npos;
    liblhasa |= line.find("/liblhasa.so") != std::string::npos;
  }
  std::string names = std::string(libarchive ? " libarchive" : "") + (liblhasa ? " liblhasa" : "");
  return names.empty() ? "-" : names.substr(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("mapped %s\n", Mapped().c_str());
  for (int i = 1; i < argc; ++i) {
    char problem[128] = "";
    HFILE f = _lopen(argv[i], OF_READ);
    if (f != HFILE_ERROR) {
      std::printf("%ld bytes, archive %d", static_cast<long>(_llseek(f, 0, 2)),
                  ArchiveOfPath(argv[i], nullptr) > 0);
      _lclose(f);
    } else {
      ArchiveProblem(argv[i], problem, sizeof problem);
      std::printf("refused: %s", problem);
    }
    std::printf("; mapped %s\n", Mapped().c_str());
  }
  return 0;
}
