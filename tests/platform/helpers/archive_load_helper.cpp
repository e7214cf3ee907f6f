// Started by the archive tests in a process of its own, linked with the
// kernel but not with libarchive: says whether libarchive is mapped before
// any file is touched, then for each path given what it reads as and
// whether libarchive is mapped after it.
#include <cstdio>
#include <fstream>
#include <string>

#include "kernel.h"

namespace {

bool LibarchiveMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/libarchive.so") != std::string::npos) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("mapped %s\n", LibarchiveMapped() ? "yes" : "no");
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
    std::printf("; mapped %s\n", LibarchiveMapped() ? "yes" : "no");
  }
  return 0;
}
